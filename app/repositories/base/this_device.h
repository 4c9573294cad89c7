#pragma once

#include <QString>
#include <functional>

// What the store must know of the PC it runs on: the code its sales are
// numbered under, whether it is a LAN client working on its own copy, and
// why the master's key for it could not be kept. The settings that keep
// these hand them down (`setSource`); the store never reads the settings.
namespace ThisDevice {

// Each fact read on its own: a sale asks for one at a time, several times.
struct Source {
    std::function<QString()> code;
    std::function<bool()> lanClient;
    std::function<QString()> keyProblem;
};

void setSource(Source source);

// What the source says now; a PC with no code and no role until one is set.
QString code();
bool lanClient();
QString keyProblem();

} // namespace ThisDevice

#pragma once

#include "database/mysql_database.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace zt {

// A loopback TCP proxy in front of the test MariaDB that forwards both ways.
// Armed, it cuts the next COMMIT a client sends: either the server runs it and
// its answer is dropped (the write is stored, the client never hears), or the
// COMMIT never reaches the server. Either way both sides are then closed.
class CommitProxy {
public:
    enum class Cut {
        Answer, // the server commits, the client's answer is lost
        Request, // the COMMIT is lost before the server
    };

    explicit CommitProxy(const MysqlConnectionSettings &upstream);
    ~CommitProxy();
    CommitProxy(const CommitProxy &) = delete;
    CommitProxy &operator=(const CommitProxy &) = delete;

    // The upstream's settings with the proxy's address.
    MysqlConnectionSettings settings() const;
    void armCommitCut(Cut cut = Cut::Answer);
    // While set, a new connection is closed at once (the server cannot be
    // reached again); connections already open go on.
    void setRefusing(bool refusing) { m_refusing = refusing; }
    // While set, the link is down without a word: nothing is forwarded either
    // way, nothing is closed, a new connection is never answered (a pulled
    // cable or a switched-off switch).
    void setSilent(bool silent) { m_silent = silent; }
    // Closes every connection open now (the server or the link dropped them).
    void cutAll() { m_cutAll = true; }
    int commitsCut() const { return m_cut; }

private:
    void loop();

    MysqlConnectionSettings m_upstream;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_armed { 0 }; // 0: none, 1: answer, 2: request
    std::atomic<bool> m_refusing { false };
    std::atomic<bool> m_silent { false };
    std::atomic<bool> m_cutAll { false };
    std::atomic<int> m_cut { 0 };
    std::thread m_thread;
};

// Runs `write` and gives back what it threw (nothing: an empty text);
// `already` is set when the write said it was stored already.
QString outcomeOf(const std::function<void()> &write, bool *already = nullptr);

} // namespace zt

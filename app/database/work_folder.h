#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

// Where a job keeps its temporary copies of the shop's data (a backup's
// snapshot, a restore's staged file, a branch upload's clean copy): a hidden
// folder beside the shop's file, which no file dialog lists and which stays on
// the shop's disk. Each job's folder goes with the job; one left by a program
// that was killed is removed at the next start.
namespace WorkFolder {

// A new folder for one job of this process; removed when the returned
// object goes. `purpose` names the job ("backup", "restore", ...). Throws
// DbError when it cannot be made.
std::unique_ptr<QTemporaryDir> make(const QString &purpose);

// The path of a new file for one job of this process, in the same folder
// ("kirim-cabang", ".db.gz"); the job removes it. Throws DbError when the
// folder cannot be made.
QString newFile(const QString &purpose, const QString &suffix);

// Removes what jobs of programs no longer running left behind. Whether
// anything was removed.
bool removeLeftovers();

// The folder that holds every job's folder (beside the shop's file).
QString root();

} // namespace WorkFolder

#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

// Makes the preference file unwritable while it lives: a folder stands where
// the file goes. (QSettings keeps its first path for the whole process, so the
// folder must go again before the next test.)
class BlockedPreferences {
public:
    BlockedPreferences()
        : m_path(QSettings().fileName())
    {
        QFile::remove(m_path);
        QDir().mkpath(m_path);
    }
    ~BlockedPreferences() { QDir(m_path).removeRecursively(); }
    BlockedPreferences(const BlockedPreferences &) = delete;
    BlockedPreferences &operator=(const BlockedPreferences &) = delete;

    bool active() const { return QFileInfo(m_path).isDir(); }

private:
    QString m_path;
};

#pragma once

#include <QDir>
#include <QFile>
#include <QSettings>

// Makes the preference file unreadable for as long as it lives: a folder
// stands where the file should be. QSettings keeps one file path for the whole
// process, so the folder must go again before the next test.
class BrokenPreferences {
public:
    BrokenPreferences()
        : m_file(QSettings().fileName())
    {
        QFile::remove(m_file);
        m_ok = QDir().mkpath(m_file);
    }
    ~BrokenPreferences() { QDir(m_file).removeRecursively(); }

    BrokenPreferences(const BrokenPreferences &) = delete;
    BrokenPreferences &operator=(const BrokenPreferences &) = delete;

    bool ok() const { return m_ok; }

private:
    QString m_file;
    bool m_ok = false;
};

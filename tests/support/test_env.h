#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace zt {

// Before the application object: offscreen platform, a private runtime folder.
void prepareProcess();
// After it: organisation and application names, test mode of QStandardPaths.
void prepareApplication();

// A fresh HOME (so a fresh documents folder and empty preferences) for one test
// case; the local database handle is closed so the next use opens the new file.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const;
    QString documentsPath() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_oldHome;
};

// Folder of the checked-in fixture files.
QString fixturePath(const QString &name);

} // namespace zt

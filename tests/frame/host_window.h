#pragma once

#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"

#include <QSize>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace zt_frame {

// A main window with one screen inside it, as the shell hosts screens.
struct HostWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget *screen = nullptr;

    explicit HostWindow(QSize size = QSize(1000, 640))
    {
        window->setObjectName(QStringLiteral("mainWindow"));
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        screen = new QWidget(window.get());
        screen->setObjectName(QStringLiteral("someScreen"));
        layout->addWidget(screen);
        window->show();
    }

    // The error toast shown over the window, or null.
    AwesomeToast *errorToast() const
    {
        AwesomeToast *toast = AwesomeHelper::currentToast(window.get());
        return toast && toast->kind() == AwesomeToast::Kind::Failure && toast->isVisible() ? toast : nullptr;
    }
};

} // namespace zt_frame

#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace yipp {

// Turns SIGTERM, SIGINT and SIGHUP (a logout, a Ctrl+C, a closed terminal) into an orderly quit on
// the main thread, so the usual exit path runs and learned usage is saved.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    bool isInstalled() const { return notifier_ != nullptr; }

signals:
    void quitRequested(int signal);

private:
    void drain();

    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace yipp

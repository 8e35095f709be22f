#pragma once
// A calendar window on a test's own terms: a fresh working folder holding the data
// file, today's date fixed, and every message box recorded instead of shown.

#include "Clock.h"
#include "Dates.h"
#include "Memo.h"
#include "Messages.h"
#include "UnitMain.h"
#include "support/DataFiles.h"
#include "support/TempDir.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace testsupport {

struct Message {
    tervalia::MessageKind kind;
    QString caption;
    QString text;
};

class CalendarWindow {
public:
    // `lines`: the data file's logical lines (UTF-8), or none for no data file.
    // `tail`: raw bytes after them, for lines no writer of ours would make.
    explicit CalendarWindow(tervalia::Date today, std::optional<std::vector<std::string>> lines = FixtureLines("calendar.txt"),
                            const std::string& tail = {})
        : oldFolder_(QDir::currentPath())
    {
        QDir::setCurrent(QString::fromStdString(dir_.Path().string()));
        if (lines) {
            WriteDataFile(DataFile(), *lines);
            WriteBytes(DataFile(), ReadBytes(DataFile()) + tail);
        }
        tervalia::SetToday(today);
        tervalia::SetMessageHook([this](tervalia::MessageKind kind, const QString& caption, const QString& text) {
            messages_.push_back({kind, caption, text});
        });
        window_ = std::make_unique<TMain>();
    }
    ~CalendarWindow()
    {
        window_.reset();
        tervalia::SetMessageHook({});
        tervalia::SetToday(std::nullopt);
        QDir::setCurrent(oldFolder_);
    }
    CalendarWindow(const CalendarWindow&) = delete;
    CalendarWindow& operator=(const CalendarWindow&) = delete;

    TMain& operator*() { return *window_; }
    TMain* operator->() { return window_.get(); }
    const TempDir& Folder() const { return dir_; }
    std::string DataFile() const { return dir_.File("Dorvanta.dat"); }

    // Shows the window as the event loop would and lets its first activation run.
    bool ShowAndActivate()
    {
        window_->show();
        window_->activateWindow();
        const bool active = QTest::qWaitForWindowActive(window_.get());
        QCoreApplication::processEvents();
        return active;
    }

    template <class Widget>
    Widget* Find(const char* name)
    {
        auto* widget = window_->findChild<Widget*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no element %s", name);
        return widget;
    }
    QString TextOf(const char* name)
    {
        if (auto* label = window_->findChild<QLabel*>(QString::fromLatin1(name)))
            return label->text();
        return Find<QWidget>(name)->property("text").toString();
    }
    QStringList Lines(const char* memo) { return Find<Memo>(memo)->toPlainText().split(QLatin1Char('\n')); }
    bool Empty(const char* memo) { return Find<Memo>(memo)->toPlainText().isEmpty(); }

    // Message texts since the last call.
    QStringList TakeMessages()
    {
        QStringList texts;
        for (const auto& message : messages_)
            texts << message.text;
        messages_.clear();
        return texts;
    }
    const std::vector<Message>& Messages() const { return messages_; }

private:
    TempDir dir_;
    QString oldFolder_;
    std::vector<Message> messages_;
    std::unique_ptr<TMain> window_;
};

// Types text as a user would; QTest::keyClicks refuses letters outside ASCII.
inline void Type(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }
}

} // namespace testsupport

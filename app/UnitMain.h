#pragma once
// The calendar's one window: the page of a day of 2010, turning pages, going to a
// date, searching, and writing notes.

#include <QWidget>

#include <memory>
#include <string>

namespace Ui {
class TMain;
}
namespace tervalia {
struct PageHeading;
}

class TMain : public QWidget {
    Q_OBJECT

public:
    // Builds the elements, then runs FormCreate: today's page, or the year message.
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    // Shows the page of a date text dd.mm.yyyy (Windows-1251 bytes, like every text
    // the logic handles).
    void ShowDate(const std::string& date);
    // Shows the first day whose texts hold the fragment, or says it was not found.
    void SeekText(const std::string& fragment);

    // The page state, for those who watch the window (tests).
    const std::string& ShownDate() const { return FShownDate; }
    const std::string& Day() const { return FDay; }
    const std::string& Month() const { return FMonth; }
    bool CloseRequested() const { return closeRequested_; }

protected:
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void Button1Click();
    void Label12Click();

    // Runs a handler as the event loop would: a failure no check caught ends it and
    // is reported with its own text; a close request made in it is carried out after it.
    void Run(void (TMain::*handler)());
    // During creation only hides the window that is not shown yet; afterwards ends
    // the program once the running handler has returned.
    void RequestClose();

    // Places the window in the middle of the primary screen.
    void Centre();
    // Some window managers maximise, fill the screen with or resize even a window of
    // fixed size: it takes back its own size and place at once.
    void KeepFixed();
    void KeepFixedSoon();
    // The parts of the heading that are known; the rest keep what they showed.
    void ShowHeading(const tervalia::PageHeading& heading);
    void TurnPage(int days);
    // The two stages of the day-month entry check; false when the entry was rejected
    // (the message shown, the focus moved).
    bool EntryIsComplete(const std::string& entry, const QString& message);
    bool EntryIsADate(const std::string& entry, const QString& message);
    std::string Entry() const;

    // The fields the window definition names keep its F names; the window's own
    // bookkeeping below them ends in "_", as members do elsewhere in the program.
    std::unique_ptr<Ui::TMain> ui;
    std::string FDay;
    std::string FMonth;
    std::string FShownDate;
    bool FCloseOnActivate = false;
    bool creating_ = true;
    bool closeRequested_ = false;
    bool activated_ = false;
    bool shown_ = false;
    QPoint place_; // where the window last stood at its own size
    bool awaitingCompositor_ = false; // asked a Wayland compositor for the normal state
    // The screen of that place: a window moved to a screen of another scale has a size
    // of that scale at first, and stands where it was moved all the same.
    const QScreen* placeScreen_ = nullptr;
};

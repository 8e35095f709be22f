#pragma once
// A multi-line text pane. Its text is handled as the program's files hold it: lines
// joined by CR LF. maxLength counts a line break as its two characters CR LF; like the
// program's files, the pane holds only what Windows-1251 can: whatever is typed,
// pasted or dropped beyond either limit is refused with a beep. A read-only pane still
// shows its caret when focused, and the keys move it through the text and select.

#include <QBasicTimer>
#include <QPlainTextEdit>

class Memo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)
    Q_PROPERTY(int margin READ margin WRITE setMargin)

public:
    explicit Memo(QWidget* parent = nullptr);

    // Adds one pane line; CR LF, CR or LF inside it start further lines.
    void AddLine(const QString& line);
    // The same for many lines at once, much faster than one by one.
    void AddLines(const QStringList& lines);
    // The whole text as typed, lines joined by CR LF, nothing after the last line.
    QString Text() const;
    // Length as the file will hold it: a line break counts two.
    static qsizetype StoredLength(const QString& text);

    int maxLength() const { return maxLength_; }
    void setMaxLength(int length);
    int margin() const;
    void setMargin(int pixels);

protected:
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void Refuse(int position, int removed, int added);
    // Lights the read-only pane's caret and starts its flash anew.
    void LightCaret();
    void SetCaretLit(bool lit);

    int maxLength_ = 0; // 0: no limit
    bool refusing_ = false;
    QBasicTimer blink_;
    bool caretLit_ = true;
};

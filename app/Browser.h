#pragma once
// The way from the site link to the user's browser.

#include <QObject>

class QUrl;

namespace tervalia {

// Opens web addresses with the desktop's opener, xdg-open, in the program's own environment.
// While it lives, Qt hands it every http, https and file address the program opens.
class Browser : public QObject {
    Q_OBJECT

public:
    Browser();
    ~Browser() override;

public slots:
    void Open(const QUrl& url);
};

} // namespace tervalia

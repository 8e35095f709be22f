#pragma once
// The way from the site link to the user's browser. Outside 2010 the launcher runs the
// calendar under libfaketime, which lives in the environment: a browser that inherited
// it would believe it is 2010 too. The launcher names the variables it changed in
// TERVALIA_SAVED and keeps the user's own value of each in TERVALIA_SAVED_<name>.

#include <QObject>
#include <QProcessEnvironment>

class QUrl;

namespace tervalia {

// The environment with the user's own values back where the launcher kept them, and
// without the launcher's notes.
QProcessEnvironment UserEnvironment(QProcessEnvironment environment);

// Opens web addresses with the desktop's opener, xdg-open, in the user's environment.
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

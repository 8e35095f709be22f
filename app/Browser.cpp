#include "Browser.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace tervalia {

namespace {
const QString kSchemes[] = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")};
}

Browser::Browser()
{
    for (const QString& scheme : kSchemes)
        QDesktopServices::setUrlHandler(scheme, this, "Open");
}

Browser::~Browser()
{
    for (const QString& scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void Browser::Open(const QUrl& url)
{
    QProcess opener;
    opener.setProgram(QStringLiteral("xdg-open"));
    opener.setArguments({url.toString(QUrl::FullyEncoded)});
    // The link never reports a failure in the window; this is for whoever reads the log.
    if (!opener.startDetached())
        qWarning("tervalia: cannot start xdg-open for %s", qPrintable(url.toDisplayString()));
}

} // namespace tervalia

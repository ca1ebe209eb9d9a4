#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineView;

namespace plat {

// The embedded web view. The engine is created on first navigation, so windows that
// never show a page do not start a browser. navigate() returns at once; the page loads
// on its own and follows its own links. A missing page shows the engine's own error page.
class WebView : public QWidget
{
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);

    void navigate(const QString& localPath);
    QUrl url() const { return m_url; } // the last address asked for
    QWebEngineView* engine() const { return m_engine; }

Q_SIGNALS:
    void loadFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QWebEngineView* m_engine = nullptr;
    QUrl m_url;
};

} // namespace plat

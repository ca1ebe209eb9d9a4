/*
 * Shows message boxes, with the hook and the title held in function-local statics. reportError()
 * builds a request captioned with applicationTitle() and passes it to showMessage(), where an
 * installed hook answers in place of a real box, so error boxes reach the hook too.
 */
#include "app/messages.h"

#include <QApplication>
#include <QPushButton>

namespace plat {

namespace {
MessageHook& hook()
{
    static MessageHook h;
    return h;
}
QString& title()
{
    static QString t;
    return t;
}
} // namespace

void setMessageHook(MessageHook h) { hook() = std::move(h); }

QMessageBox::StandardButton showMessage(QWidget* parent, const MessageRequest& request)
{
    if (hook())
        return hook()(request);
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, parent);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    // Russian captions on the buttons whatever translations are installed.
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Ok, "OK"},          {QMessageBox::Cancel, "Отмена"}, {QMessageBox::Yes, "Да"},
        {QMessageBox::No, "Нет"},         {QMessageBox::Abort, "Прервать"}, {QMessageBox::Retry, "Повтор"},
        {QMessageBox::Ignore, "Пропустить"}};
    // button() gives null for a button the request did not ask for, so the table can list more
    // than the box has.
    for (const auto& [button, text] : captions) {
        if (auto* b = box.button(button))
            b->setText(QString::fromUtf8(text));
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void reportError(const QString& message)
{
    MessageRequest request;
    request.caption = applicationTitle();
    request.text = message;
    request.icon = QMessageBox::Critical;
    request.buttons = QMessageBox::Ok;
    showMessage(QApplication::activeWindow(), request);
}

void setApplicationTitle(const QString& t)
{
    title() = t;
    QGuiApplication::setApplicationDisplayName(t);
}

QString applicationTitle()
{
    // Until a title is set, error boxes are captioned with the application name.
    return title().isEmpty() ? QCoreApplication::applicationName() : title();
}

} // namespace plat

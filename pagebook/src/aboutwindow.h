#pragma once

#include "app/form.h"

#include <QImage>

class QLabel;
namespace plat {
class PictureBox;
}

// The about window: the book's picture, its title and the author's credit. It has no
// handlers; closing it hides it until "Об авторе" shows it again.
class AboutWindow : public plat::Form
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    const QImage& picture() const;
    // "Электронный учебник ", the product title, the author and "Научные руководители:".
    const QLabel* headingLabel() const { return m_headingLabel; }
    const QLabel* productLabel() const { return m_productLabel; }
    const QLabel* authorLabel() const { return m_authorLabel; }
    const QLabel* supervisorsLabel() const { return m_supervisorsLabel; }

private:
    plat::PictureBox* m_pictureBox;
    QLabel* m_headingLabel;
    QLabel* m_productLabel;
    QLabel* m_authorLabel;
    QLabel* m_supervisorsLabel;
};

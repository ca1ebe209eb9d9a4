#pragma once

#include <QList>
#include <QString>

// The demo textbook's pages: a start page and the lessons it links to, with one style
// sheet. Pages are UTF-8 HTML.
namespace demo {

struct PageFile
{
    QString name;
    QString content;
};

QList<PageFile> pages();

} // namespace demo

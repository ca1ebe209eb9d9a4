#pragma once

#include <QString>

// About a megabyte of lesson text in RTF: 5,000 rounds of mixed runs, escaped bytes, groups,
// a Unicode letter and a colour switch, each followed by a long plain paragraph (10,000
// paragraphs in all). The RTF test reads it whole; bench_platform times the same reading.
inline QString largeLessonRtf()
{
    QString body;
    for (int i = 0; i < 5000; ++i)
        body += QString::fromLatin1(R"(\b \'cf\'f0\'e8\'e2\'e5\'f2\b0  {\i text %1}\u1046?\cf1 x\cf0\par
)")
                    .arg(i) +
                QString(140, 'a') + "\\par\n";
    return QString::fromLatin1(R"({\rtf1\ansi\ansicpg1251\deff0\deflang1049{\fonttbl{\f0\fnil\fcharset204 Arial;}})"
                               R"({\colortbl ;\red255\green0\blue0;}\viewkind4\uc1\pard )") +
           body + "}";
}

// The textbook's question and answer files, read from disk as the tests read them, and a
// run through every question block.

#include "app/error.h"
#include "fuzzcheck.h"
#include "questionfile.h"
#include "text/encoding.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("vopros.txt"));
    const QByteArray bytes = fuzzcheck::bytes(data, size);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) abort();
    }

    QStringList answers;
    try {
        answers = questions::readTextLines(path, questions::FileKind::Answers);
    } catch (const plat::Error&) {
        // Only a zero byte makes a small file "not text".
        FUZZ_CHECK(bytes.contains('\0'));
        return 0;
    }
    FUZZ_CHECK(!bytes.contains('\0'));
    FUZZ_CHECK(answers == plat::splitLines(plat::decodeText(bytes)));

    questions::TestRun run;
    run.questionLines = questions::readQuestionLines(path);
    run.answerLines = answers;
    run.questionsRead = true;

    // A run asks every question once and then one more read runs past the end; the
    // blocks hold every line but the separators, plus the empty line past the end.
    const int questionCount = run.questionCount();
    QStringList shown;
    int reads = 0;
    while (!run.finished()) {
        FUZZ_CHECK(reads <= questionCount, QString::number(reads));
        shown += run.readBlock();
        run.judge(reads % 2 == 0);
        ++reads;
    }
    FUZZ_CHECK(reads == questionCount + 1, QString::number(reads), QString::number(questionCount));
    QStringList expected;
    for (const QString& line : std::as_const(run.questionLines))
        if (!questions::isSeparator(line)) expected << line;
    expected << QString();
    FUZZ_CHECK(shown == expected);
    FUZZ_CHECK(run.askedCount == reads);
    FUZZ_CHECK(run.hasAnswers());
    FUZZ_CHECK(run.grade() >= 0 && run.grade() <= 5);
    return 0;
}

#include "lessonmap.h"

#include "text/numberformat.h"


namespace lessonmap {

namespace {

// A number's key for lookups; texts that hold a number count as that number, as the
// lesson's moves compare them.
bool numberOf(const QVariant& v, double* out)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok) *out = d;
    return ok;
}

bool takes(const Frame& frame, const char* field)
{
    if (frame.endsLesson) return false;
    if (qstrcmp(field, StreakJump) == 0) {
        double kk = 0;
        if (!frame.kk.isNull() && numberOf(frame.kk, &kk) && kk == 0) return false;
    }
    return true;
}

// Whether a jump field's value leads to a frame: the same equality the lesson's moves use
// (numbers as numbers, a blank only to a blank N).
bool sameFrameNumber(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    double x = 0, y = 0;
    if (numberOf(a, &x) && numberOf(b, &y)) return x == y;
    return a.toString() == b.toString();
}

const QVariant& targetOf(const Frame& frame, const char* field)
{
    if (qstrcmp(field, RightJump) == 0) return frame.right;
    if (qstrcmp(field, WrongJump) == 0) return frame.wrong;
    return frame.streak;
}

} // namespace

bool Report::hasProblems() const
{
    for (const auto& jumps : broken) {
        if (!jumps.isEmpty()) return true;
    }
    return unreachable.contains(true);
}

Report check(const QVector<Frame>& frames)
{
    Report report;
    report.broken.resize(frames.size());
    report.unreachable.fill(true, frames.size());

    // The first frame whose N equals a target, as a move finds it.
    auto find = [&](const QVariant& target) -> int {
        for (int i = 0; i < frames.size(); ++i) {
            if (sameFrameNumber(frames.at(i).n, target)) return i;
        }
        return -1;
    };
    const char* const fields[] = {RightJump, WrongJump, StreakJump};
    QVector<QList<int>> next(frames.size());
    for (int i = 0; i < frames.size(); ++i) {
        for (const char* field : fields) {
            if (!takes(frames.at(i), field)) continue;
            const QVariant& target = targetOf(frames.at(i), field);
            const int to = find(target);
            if (to < 0)
                report.broken[i].append({QString::fromLatin1(field), target});
            else
                next[i].append(to);
        }
    }

    // A lesson starts at its first frame; a student who resumes resumes where a path led.
    if (!frames.isEmpty()) {
        QList<int> queue{0};
        report.unreachable[0] = false;
        while (!queue.isEmpty()) {
            const int at = queue.takeFirst();
            for (int to : next.at(at)) {
                if (report.unreachable.at(to)) {
                    report.unreachable[to] = false;
                    queue.append(to);
                }
            }
        }
    }
    return report;
}

QString describe(const BrokenJump& jump)
{
    if (jump.target.isNull()) return QStringLiteral("%1 пусто").arg(jump.field);
    QString target = jump.target.toString();
    double d = 0;
    if (numberOf(jump.target, &d)) target = plat::formatGeneral(d);
    return QStringLiteral("%1 → %2 (такого кадра нет)").arg(jump.field, target);
}

} // namespace lessonmap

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

bool kkIs(const Frame& frame, double value)
{
    double kk = 0;
    return !frame.kk.isNull() && numberOf(frame.kk, &kk) && kk == value;
}

// The first frame whose N equals a target, as a move finds it; -1 when none does.
int findFrame(const QVector<Frame>& frames, const QVariant& target)
{
    for (int i = 0; i < frames.size(); ++i) {
        if (sameFrameNumber(frames.at(i).n, target)) return i;
    }
    return -1;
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

    auto find = [&](const QVariant& target) { return findFrame(frames, target); };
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

QList<int> framesAfterAnswer(const QVector<Frame>& frames, int current, int wrongStreak)
{
    if (current < 0 || current >= frames.size()) return {};
    const Frame& here = frames.at(current);
    QList<int> shown;
    auto add = [&](int frame) {
        if (!shown.contains(frame)) shown << frame;
    };
    auto jump = [&](int from, const QVariant& target) {
        const int to = findFrame(frames, target);
        return to < 0 ? from : to;
    };
    // The lesson window on arriving at a frame with the streak so far: Kk 0 forgives, four
    // wrong answers in a row take the frame's own No_x0.
    auto arrive = [&](int frame, int streak) {
        if (kkIs(frames.at(frame), 0) || streak <= 3) return frame;
        return jump(frame, frames.at(frame).streak);
    };
    const int right = jump(current, here.right);
    const int wrong = jump(current, here.wrong);
    add(arrive(right, wrongStreak));
    // A wrong click counts when the frame it leads to is scored; the help label forgives.
    add(arrive(wrong, kkIs(frames.at(wrong), 1) ? wrongStreak + 1 : wrongStreak));
    add(arrive(wrong, 0));
    add(arrive(current, wrongStreak + 1));
    add(current);
    return shown;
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

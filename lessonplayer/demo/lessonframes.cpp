/*
 * Builds the demo lesson in memory as a list of frames and a map of named pictures, and turns a
 * single frame into a row of the frame table. buildLesson() runs the builder's steps in lesson
 * order; each step draws on a Slide, keeps the boxes the drawing calls return, and uses them for
 * click areas and for the pointer's resting places. A finished picture goes in through
 * addPicture(), a finished frame through add(), which turns its HTML into RTF. Frames refer to
 * each other by number, so a jump may name a frame that is added later. rowOf() is called per
 * frame when the table is written and throws if a field of the schema got no value.
 */
#include "lessonframes.h"

#include "app/error.h"
#include "lessonpictures.h"
#include "text/rtf.h"

#include "../src/frametable.h"

#include <QTextDocument>

#include <cmath>

namespace demo {

namespace {

// Frame numbers. The main road runs 1..14; the side frames (a wrong click explained, a
// hint, the lesson after four wrong answers) are numbered from 101, so a teacher sees in
// the status line at once that the student has stepped aside.
enum : int {
    Intro = 1,
    NodeParts = 2,
    NodeQuestion = 3,
    HeadQuestion = 4,
    Walk = 5,
    WalkQuestion = 6,
    NilQuestion = 7,
    InsertHead = 8,
    InsertHeadQuestion = 9,
    InsertAfter = 10,
    Remove = 11,
    RemoveQuestion = 12,
    Summary = 13,
    End = 14,
    // A side frame is added right after the question it serves, so the list runs 1, 2, 3, 101, 4,
    // 102, 103, 5 and so on. Jumps go by number and don't depend on that order.
    NodeWrong = 101,
    HeadHint = 102,
    HeadRepeat = 103,
    WalkWrong = 104,
    NilRepeat = 105,
    InsertWrong = 106,
};

// Where the boxes stand over the 1000 x 640 picture. The picture keeps the band at the
// top free for the status line and the buttons, draws its diagram above y = 360 and
// leaves the lower part to the boxes: the text on the left; the note, the list or the
// input box on the right.
constexpr Box TextBox{20, 372, 600, 250};
// Ends at y = 522, clear of the hint pill at 580. It covers the same area as RightColumn, so a
// frame whose picture has code there must not use this box as well.
constexpr Box NoteBox{640, 372, 340, 150};
constexpr Box ListBox{640, 420, 340, 84}; // its heading goes 20 pixels above, at y = 400
// Spans y = 420 to 450. nilQuestion() paints its captions into the picture at 380 to 410 and from
// 456 down, so moving this box means moving them too.
constexpr Box InputBox{640, 420, 340, 30};
// This rectangle and the next are painted into the picture, unlike the boxes above, which lie over
// it. The column ends at y = 562, which leaves 18 pixels before the pill.
const QRectF RightColumn(640, 372, 340, 190);
const QRectF HintPill(640, 580, 340, 40);

// The second picture: the pointer "p" that walks along the list.
constexpr const char* PointerIcon = "pointer.jpg";

// With three gaps of 50, an end at 970 makes a node 160 wide and the step from node to node 210.
// removeScene() relies on that step.
const QPointF ChainAt(180, 250); // four nodes with gaps of 50 end at x = 970
const QPointF HeadAt(40, 231);   // the head box's dot is level with the nodes' middle
constexpr double Gap = 50;

const QColor Orange(0xd9, 0x82, 0x2b);
const QColor Grey(0xa8, 0xb0, 0xbe);
const QColor Muted(0x5b, 0x67, 0x7a);

// The second picture starts at (504, 184) and glides 5 pixels a tick on each axis. It
// comes to rest only on a target a multiple of 5 away from where it stands (otherwise it
// steps back and forth over the target for good), so every target keeps that distance
// from the start.
QPointF glideTarget(double x, double y)
{
    // Counts the distance from the start in whole steps of 5 and rounds it, so a target moves by
    // 2.5 pixels at most. For x = 512: (512 - 504) / 5 = 1.6, rounded to 2, gives 504 + 10 = 514.
    auto snap = [](double v, double start) { return start + 5 * std::round((v - start) / 5); };
    return {snap(x, 504), snap(y, 184)};
}

// The pointer icon above a node, its arrow just over the node's top edge.
QPointF iconAbove(const NodeBox& node)
{
    // The icon is 64 x 64 (the size rowOf() writes), so 32 centres it on the data cell and 66
    // leaves 2 pixels above the node before snapping. For a node top at 250 the result is 184,
    // which is the starting height, so the icon then moves sideways only.
    return glideTarget(node.data.center().x() - 32, node.box.top() - 66);
}

// The text passes through QTextDocument, so only the HTML that Qt's rich text understands has an
// effect. A literal < or > has to be written as &lt; or &gt; here, as in "p &lt;&gt; nil". Notes
// don't come this way: they are plain text and keep "p <> nil" as it is.
QString rtfOf(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return plat::rtf::write(&document);
}

// Small markup helpers: the texts read better without tags in the middle of sentences.
QString b(const QString& s)
{
    // None of these helpers escapes its argument. That lets a caller pass markup through them, but
    // a Pascal operator such as <> must already be written as entities.
    return QStringLiteral("<b>%1</b>").arg(s);
}
QString em(const QString& s)
{
    return QStringLiteral("<i>%1</i>").arg(s);
}
// Opens the frames reached by a right click (4, 7 and 10), where the answer to the previous
// question is confirmed before the new topic starts.
QString praise(const QString& s)
{
    return QStringLiteral("<b><span style=\"color:#1e7b34\">%1</span></b>").arg(s);
}
// Marks both "wrong" messages and warnings inside explanations, so red on its own doesn't mean
// that the student has made a mistake.
QString alert(const QString& s)
{
    return QStringLiteral("<b><span style=\"color:#b22222\">%1</span></b>").arg(s);
}
QString term(const QString& s)
{
    return QStringLiteral("<b><span style=\"color:#1f3a68\">%1</span></b>").arg(s);
}
// Each list item becomes a paragraph of its own. Lines that belong together, like the numbered
// steps of an insertion, stay in one item and are split with <br>.
QString paragraphs(const QStringList& list)
{
    QString html;
    for (const QString& p : list)
        html += QStringLiteral("<p>%1</p>").arg(p);
    return html;
}

// How the help label works is told on the first frame that has one worth using.
const QString HelpLabelNote = QStringLiteral(
    "Подсказка: пока видна жёлтая надпись «Верно» или «Не верно», по ней можно щёлкнуть — откроется кадр "
    "с подсказкой. Подсказка засчитывается как одна ошибка.");

// A frame that only explains: every click on the picture goes on, silently. Its answer
// rectangle is empty, so each click takes the wrong branch, which leads to the next frame
// as well; that frame has Kk 0, so the click is neither counted nor answered.
Frame explanation(int n, int next)
{
    // Kk is read from the frame a click leads to, so `next` must be a frame that leaves Kk at 0.
    // Frames 4, 7, 10, 101, 104 and 106 set it to 1; going to one of them from here would count a
    // click that answered nothing.
    Frame f;
    f.n = n;
    f.onRight = next;
    f.onWrong = next;
    // The frame names itself, so the field holds a number that exists in the lesson.
    f.onStreak = n;
    return f;
}

// A question answered by a click inside `answer`. The frames it leads to decide whether
// the click counts: the right and wrong follow-ups have Kk 1.
Frame clickQuestion(int n, const QRectF& answer, int right, int wrong)
{
    // `answer` is in picture coordinates. Callers pass a box returned by the drawing call, so the
    // active area follows the drawing when a node is moved; a rectangle typed in by hand would
    // not.
    Frame f;
    f.n = n;
    f.answer = answer;
    f.onRight = right;
    f.onWrong = wrong;
    // Click questions have no separate lesson for a streak of wrong answers: it leads back to the
    // question itself. The explanation comes through onWrong after each miss.
    f.onStreak = n;
    return f;
}

// The accent colour says that a click anywhere goes on. clickHint() uses orange instead, for
// pictures where the place of the click is the answer.
void continueHint(Slide& slide, const QRectF& where = HintPill)
{
    slide.hint(where, QStringLiteral("Дальше — щёлкните по рисунку  ▶"), Slide::accent());
}

// Used with clickQuestion() frames. The pill lies on the picture too, so a click on it is outside
// the answer and counts as a miss.
void clickHint(Slide& slide, const QString& text)
{
    slide.hint(HintPill, text, Orange);
}

// The usual list of the pictures: head on the left, the nodes in a row. `headBox`, when
// given, receives where the head box was drawn.
QList<NodeBox> listWithHead(Slide& slide, const QStringList& values, NextCell last = NextCell::Nil,
                            const QList<NodeLook>& looks = {}, QRectF* headBox = nullptr)
{
    // `values` must hold at least one item, because the arrow from head goes to nodes.first(), and
    // first() may not be called on an empty list.
    const QList<NodeBox> nodes = slide.chain(ChainAt, values, Gap, last, 1.0, looks);
    const QRectF head = slide.pointer(HeadAt, QStringLiteral("head"));
    slide.arrow(head.center(), nodes.first().leftMiddle(), Slide::accent());
    // headQuestion() asks for this box in order to ring it; the other callers leave the pointer
    // null.
    if (headBox) *headBox = head;
    return nodes;
}

// These lines are painted into the picture, not parsed as HTML, so <> stands unescaped. The order
// matters: WalkStepLine and the 0 passed by walk() pick lines by their position.
QStringList walkCode()
{
    return {QStringLiteral("p := head;"),     QStringLiteral("while p <> nil do"),
            QStringLiteral("begin"),          QStringLiteral("  writeln(p^.data);"),
            QStringLiteral("  p := p^.next"), QStringLiteral("end;")};
}
// Counted from 0: "p := head;" is 0, "while" 1, "begin" 2, "writeln" 3, and the step "p :=
// p^.next" is 4. Adding a line above the step means raising this number.
constexpr int WalkStepLine = 4;

// The lesson texts quote these values: frame 6 speaks of the node with value 3 and frame 12 of
// node 8. Changing a value here means changing those sentences. removeScene() also indexes the
// first four items, so the list can't get shorter.
const QStringList WalkValues = {QStringLiteral("3"), QStringLiteral("8"), QStringLiteral("5"),
                                QStringLiteral("9")};

// Collects the lesson. There is one method for each frame of the main road, and a question's
// method adds its side frames too, since they share its drawing or its answers. The methods don't
// read what earlier ones have added; their order only decides the order of lesson.frames.
class LessonBuilder
{
public:
    // Grows through add() and addPicture(), apart from the pointer icon, which buildLesson() puts
    // in directly.
    Lesson lesson;

    // Adds the frame with its text; a frame without its own text box gets the usual one.
    void add(Frame frame, const QString& html, const QString& note = {})
    {
        // The frame arrives by value, so the caller's copy keeps its empty texts and box and can
        // serve as the base of another frame, as the hint in headQuestion() does. Both texts are
        // overwritten here, so setting memo1 or memo2 before the call has no effect.
        frame.memo1 = rtfOf(html);
        frame.memo2 = note;
        // A width of 0 means that no box was chosen. Only the main text has such a default; a
        // frame that shows a note must set memo2Box itself.
        if (frame.memo1Box.w == 0) frame.memo1Box = TextBox;
        lesson.frames << frame;
    }

    // Returns the name so that the call can be assigned straight to image1, which keeps the frame
    // and the stored picture under one name.
    QString addPicture(const QString& name, Slide& slide)
    {
        // The image is taken at this moment, so all drawing on the slide must come before it.
        // Names have to be unique: insert() replaces an earlier picture of the same name, and the
        // first frame would then show the wrong one. writeCourse() also uses the name as the file
        // name in jpg/.
        lesson.pictures.insert(name, slide.finish());
        return name;
    }

    // Frame 1 shows the whole list before any part of it is explained, and carries the note on how
    // to use the lesson.
    void intro()
    {
        Slide s(QStringLiteral("Односвязный список"));
        const QList<NodeBox> nodes = listWithHead(s, {"12", "7", "31", "5"});
        // Starting 20 pixels left of the 160-pixel node and being 200 wide, the label leaves 20 on
        // each side and so sits centred under it.
        s.text(QRectF(nodes[0].box.left() - 20, 322, 200, 24), QStringLiteral("узел"), 16, Muted, true,
               Qt::AlignCenter);
        s.text(QRectF(nodes[3].box.center().x() - 90, 322, 180, 24), QStringLiteral("конец списка"), 16,
               Muted, true, Qt::AlignCenter);
        continueHint(s);

        Frame f = explanation(Intro, NodeParts);
        f.image1 = addPicture(QStringLiteral("intro.jpg"), s);
        // Frame 2 leaves this field alone and frame 3 sets it to "o", so the melody spans the two
        // opening frames.
        f.mid = QString::fromLatin1(sounds::Intro);
        // The note below is plain text: its lines are split by \n, not by markup, and it skips
        // rtfOf().
        f.memo2Box = NoteBox;
        add(f,
            paragraphs({b("Связный список") + " — это цепочка " + term("узлов") +
                            ". Каждый узел хранит значение и " + alert("адрес следующего узла") +
                            ". Узлы лежат в памяти где придётся, а порядок задают ссылки между ними.",
                        "В отличие от массива, вставить элемент в середину списка легко: ничего не надо "
                        "сдвигать, достаточно переставить две ссылки. Зато к k-му элементу нельзя обратиться "
                        "сразу — до него идут от начала.",
                        "В этом уроке: как устроен узел, что такое голова списка " + b("head") +
                            " и признак конца " + b("nil") +
                            ", как обойти список, вставить и удалить узел."}),
            QStringLiteral("Как работать с уроком\n"
                           "• Щёлкайте по рисунку, чтобы идти дальше.\n"
                           "• Вверху — номер страницы и счёт ответов. Щелчок по этой строке прячет и снова "
                           "показывает эту заметку.\n"
                           "• На вопросы отвечают щелчком по рисунку, выбором из списка или словом, "
                           "набранным на клавиатуре (Enter — проверить)."));
    }

    // Frame 2 enlarges one node and names its two fields. Frame 3 then asks about exactly these
    // fields, so the names data and next have to be introduced here.
    void nodeParts()
    {
        Slide s(QStringLiteral("Узел списка"));
        const NodeBox big =
            s.node(QPointF(110, 140), QStringLiteral("42"), NodeLook::Plain, NextCell::Link, 1.5);
        const NodeBox next = s.node(QPointF(450, 156), QStringLiteral("17"), NodeLook::Faded, NextCell::Nil);
        s.link(big, next);
        // The captions take their x from the centres of the two cells, so they follow the node
        // sideways. Their y is fixed and has to be changed by hand if the node moves down or
        // grows.
        s.text(QRectF(big.data.center().x() - 100, 248, 200, 24), QStringLiteral("data"), 18, Slide::ink(),
               true, Qt::AlignCenter);
        s.text(QRectF(big.data.center().x() - 100, 272, 200, 22), QStringLiteral("данные"), 15, Muted, false,
               Qt::AlignCenter);
        s.text(QRectF(big.next.center().x() - 100, 248, 200, 24), QStringLiteral("next"), 18, Slide::ink(),
               true, Qt::AlignCenter);
        s.text(QRectF(big.next.center().x() - 100, 272, 200, 22), QStringLiteral("адрес следующего"), 15,
               Muted, false, Qt::AlignCenter);
        s.text(QRectF(next.box.left() - 20, 228, 200, 22), QStringLiteral("следующий узел"), 15, Muted, false,
               Qt::AlignCenter);
        // The code fills the right column, which is why this frame has no note.
        s.code(RightColumn, {QStringLiteral("type"), QStringLiteral("  PNode = ^TNode;"),
                             QStringLiteral("  TNode = record"), QStringLiteral("    data: Integer;"),
                             QStringLiteral("    next: PNode;"), QStringLiteral("  end;")});
        continueHint(s);

        Frame f = explanation(NodeParts, NodeQuestion);
        f.image1 = addPicture(QStringLiteral("node.jpg"), s);
        // The intro melody plays on across this frame.
        add(f, paragraphs({"Узел — это " + b("запись из двух полей") + ": " + term("data") +
                               " — полезные данные (число, строка, запись), " + term("next") +
                               " — указатель на следующий узел.",
                           "Тип " + b("PNode") +
                               " читается «указатель на узел»: его значение — адрес узла в "
                               "памяти. Поле next последнего узла равно " +
                               alert("nil") + ": «следующего нет».",
                           "Сам узел не знает, кто стоит перед ним: по ссылкам можно идти только вперёд, "
                           "поэтому список и называется " +
                               b("односвязным") + "."}));
    }

    // Question 3 and its explanation 101 share this drawing, so the student finds the nodes in the
    // same places after a wrong click. `labelled` adds captions that give the answer away, so the
    // question passes false.
    QList<NodeBox> twoNodes(Slide& s, bool labelled)
    {
        const NodeBox first =
            s.node(QPointF(150, 150), QStringLiteral("42"), NodeLook::Plain, NextCell::Link, 1.5);
        const NodeBox second =
            s.node(QPointF(560, 150), QStringLiteral("17"), NodeLook::Plain, NextCell::Nil, 1.5);
        s.link(first, second);
        if (labelled) {
            s.text(QRectF(first.data.center().x() - 100, 262, 200, 24), QStringLiteral("data = 42"), 17,
                   Slide::ink(), true, Qt::AlignCenter);
            // The caption starts 30 pixels left of the cell's centre and is 220 wide, so its
            // middle lies 80 pixels to the right of the field, away from the caption under data.
            s.text(QRectF(first.next.center().x() - 30, 262, 220, 24), QStringLiteral("next — сюда!"), 17,
                   Orange, true, Qt::AlignCenter);
        }
        return {first, second};
    }

    // Adds frames 3 and 101, which form a loop: a miss on 3 leads to 101, any click there leads
    // back to 3, and only a right click goes on to frame 4.
    void nodeQuestion()
    {
        Slide s(QStringLiteral("Вопрос: где адрес следующего узла?"));
        const QList<NodeBox> nodes = twoNodes(s, false);
        clickHint(s, QStringLiteral("Щёлкните по нужному полю"));

        // Only the next cell of the first node is right. A click on its data cell, on the second
        // node or on empty paper goes to the explanation.
        Frame f = clickQuestion(NodeQuestion, nodes[0].next, HeadQuestion, NodeWrong);
        f.image1 = addPicture(QStringLiteral("node_question.jpg"), s);
        f.mid = QStringLiteral("o"); // the intro melody stops when the questions begin
        f.wav = QStringLiteral("o");
        add(f, paragraphs({"На рисунке — два узла списка.", "Щёлкните по тому " + b("полю первого узла") +
                                                                ", в котором хранится " +
                                                                term("адрес следующего узла") + "."}));

        Slide w(QStringLiteral("Поля узла"));
        const QList<NodeBox> shown = twoNodes(w, true);
        w.ring(shown[0].next, Orange);
        continueHint(w);
        Frame wrong = explanation(NodeWrong, NodeQuestion);
        wrong.kk = 1; // reached by a wrong click: the click counts as a wrong answer
        wrong.image1 = addPicture(QStringLiteral("node_fields.jpg"), w);
        wrong.wav = QString::fromLatin1(sounds::Wrong);
        add(wrong,
            paragraphs({alert("Не верно.") + " Узел состоит из двух полей.",
                        "Левое поле — " + term("data") +
                            ": в нём лежит само значение (здесь 42). "
                            "Правое поле — " +
                            term("next") + ": в нём хранится адрес следующего узла, от него и идёт стрелка.",
                        "Щёлкните по рисунку и попробуйте ещё раз."}));
    }

    // The question and its hint use the same list, so the choices don't change when the hint
    // opens. The right entry must stay spelled exactly as zedit has it, "nil".
    QStringList headAnswers() const
    {
        return {QStringLiteral("адрес первого узла"), QStringLiteral("адрес последнего узла"),
                QStringLiteral("nil"), QStringLiteral("число 0 — количество узлов")};
    }

    // Adds three frames. From question 4 a right answer goes to 5, the help label to hint 102, and
    // four wrong answers in a row to 103. The hint asks the same question again, while 103 gives
    // the answer and moves on to 5.
    void headQuestion()
    {
        Slide s(QStringLiteral("Голова списка: head"));
        // Filled by listWithHead(), so the ring and the caption below can only be placed after
        // that call.
        QRectF head;
        listWithHead(s, {"12", "7", "31"}, NextCell::Nil, {}, &head);
        s.ring(head, Orange);
        s.text(QRectF(head.center().x() - 90, 322, 180, 24), QStringLiteral("голова списка"), 16, Orange,
               true, Qt::AlignCenter);

        // Built by hand because the answer is chosen from a list: there is no answer rectangle,
        // and the streak has a frame of its own, which clickQuestion() doesn't offer.
        Frame f;
        f.n = HeadQuestion;
        f.kk = 1; // reached by the right click on frame 3: that click counts
        f.onRight = Walk;
        f.onWrong = HeadHint; // the help label
        f.onStreak = HeadRepeat;
        f.image1 = addPicture(QStringLiteral("head.jpg"), s);
        f.wav = QString::fromLatin1(sounds::Right);
        // With the list box in use, the note text passed to add() below carries the choices, one
        // to a line.
        f.listBox = ListBox;
        f.zedit = QStringLiteral("nil");
        // Kept in a variable because the hint repeats it word for word.
        const QString question = b("Вопрос:") + " что хранится в head, если список " + b("пуст") +
                                 "? Выберите ответ в списке справа.";
        add(f,
            paragraphs({praise("Верно!") + " Поле next хранит адрес следующего узла.",
                        "Чтобы работать со списком, достаточно знать адрес его " + b("первого") +
                            " узла. Его хранит указатель " + term("head") +
                            " — голова списка: от неё по ссылкам next можно дойти до любого узла.",
                        question, em(HelpLabelNote)}),
            headAnswers().join(u'\n'));

        // The hint keeps the picture of the question it helps with.
        Frame hint = f;
        // The copy brings along the list box, the right answer and the jumps for a right answer
        // and for a streak, so the hint can be answered like the question. The lines below change
        // what must differ.
        hint.n = HeadHint;
        // Without this the copy would keep the 1 that stands for the right click on frame 3, which
        // has nothing to do with opening the hint.
        hint.kk = 0;
        // The help label on the hint leads to the hint itself, as there is no further help to
        // give.
        hint.onWrong = HeadHint;
        hint.image1 = QStringLiteral("w");
        // The copied value is the sound for a right answer, which would otherwise belong to the
        // hint as well.
        hint.wav = QStringLiteral("w");
        add(hint,
            paragraphs(
                {b("Подсказка.") + " head указывает на первый узел. Если узлов нет, указывать не на что.",
                 "Для этого у указателей есть особое значение, которое не указывает ни на один узел, — "
                 "то же самое, что хранится в поле next последнего узла.",
                 question}),
            headAnswers().join(u'\n'));

        // Sets the empty list beside a list of one node, since the question is about what head
        // holds in the first case.
        Slide r(QStringLiteral("Пустой список"));
        r.text(QRectF(24, 110, 300, 26), QStringLiteral("Список пуст:"), 18, Slide::ink(), true);
        r.pointer(QPointF(60, 146), QStringLiteral("head"), QStringLiteral("nil"));
        r.text(QRectF(380, 110, 400, 26), QStringLiteral("Список из одного узла:"), 18, Slide::ink(), true);
        const QRectF oneHead = r.pointer(QPointF(400, 146), QStringLiteral("head"));
        const NodeBox only = r.node(QPointF(560, 165), QStringLiteral("8"), NodeLook::Plain, NextCell::Nil);
        r.arrow(oneHead.center(), only.leftMiddle(), Slide::accent());
        r.text(QRectF(24, 262, 940, 60), QStringLiteral("Проверка на пустоту:  if head = nil then …"), 20,
               Slide::ink(), true);
        continueHint(r);
        // Goes on to frame 5, not back to the question: the answer is written out here, so asking
        // again would test nothing.
        Frame repeat = explanation(HeadRepeat, Walk);
        repeat.image1 = addPicture(QStringLiteral("empty_list.jpg"), r);
        repeat.wav = QString::fromLatin1(sounds::Wrong);
        repeat.memo2Box = NoteBox;
        add(repeat,
            paragraphs({alert("Четыре ошибки подряд") + " — разберём вопрос ещё раз.",
                        "Пустой список — это список без узлов. Тогда " + term("head = nil") +
                            ": указатель никуда не указывает.",
                        "В списке из одного узла head указывает на этот узел, а его поле next равно nil. "
                        "Правильный ответ: " +
                            b("nil") + "."}),
            QStringLiteral("Запомните\n"
                           "nil — «пустой» указатель: он не указывает ни на один узел.\n"
                           "head = nil — список пуст.\n"
                           "next = nil — узел последний."));
    }

    // Frame 5 brings in the pointer icon. Its place above the first node is the starting point for
    // the step asked about on frame 6.
    void walk()
    {
        Slide s(QStringLiteral("Обход списка"));
        const QList<NodeBox> nodes = listWithHead(s, WalkValues);
        s.code(RightColumn, walkCode(), 0);
        continueHint(s);

        Frame f = explanation(Walk, WalkQuestion);
        f.image1 = addPicture(QStringLiteral("walk.jpg"), s);
        f.image2 = QString::fromLatin1(PointerIcon);
        // nodes[0] comes from the drawing above, so the icon follows the chain if ChainAt is
        // moved.
        f.glide = iconAbove(nodes[0]);
        f.wav = QStringLiteral("o");
        add(f, paragraphs({"Чтобы пройти по всем узлам, заводят вспомогательный указатель " + term("p") +
                               ". Сначала " + b("p := head") +
                               " — p стоит на первом узле (значок «p» над рисунком).",
                           "В цикле печатают p^.data и переходят к следующему узлу: " + b("p := p^.next") +
                               ". Цикл кончается, когда p становится равным nil.",
                           alert("Сам head при обходе не меняют:") +
                               " иначе адрес начала списка будет потерян, а с ним и весь список."}));
    }

    // Adds question 6 and explanation 104, which lead to each other until the right node is
    // clicked. Both draw the same list with the first node in focus.
    void walkQuestion()
    {
        Slide s(QStringLiteral("Вопрос: куда перейдёт p?"));
        const QList<NodeBox> nodes =
            listWithHead(s, WalkValues, NextCell::Nil, {NodeLook::Focus, NodeLook::Plain, NodeLook::Plain});
        s.code(RightColumn, walkCode(), WalkStepLine);
        clickHint(s, QStringLiteral("Щёлкните по нужному узлу"));

        // The whole second node is the answer, both of its cells, because the question asks for a
        // node. Frame 3 asks for a field and accepts one cell.
        Frame f = clickQuestion(WalkQuestion, nodes[1].box, NilQuestion, WalkWrong);
        f.image1 = addPicture(QStringLiteral("walk_question.jpg"), s);
        f.image2 = QString::fromLatin1(PointerIcon);
        f.glide = iconAbove(nodes[0]);
        add(f, paragraphs({"Указатель p стоит на первом узле (со значением 3).",
                           "Выполняется оператор " + b("p := p^.next") + ".",
                           "Щёлкните по " + term("узлу") + ", на который будет указывать p после этого."}));

        Slide w(QStringLiteral("Шаг обхода: p := p^.next"));
        const QList<NodeBox> shown =
            listWithHead(w, WalkValues, NextCell::Nil, {NodeLook::Focus, NodeLook::Plain, NodeLook::Plain});
        w.arrow(shown[0].dot(), shown[1].leftMiddle(), Orange);
        w.ring(shown[1].box, Orange);
        w.text(QRectF(shown[0].next.center().x() - 20, 322, 200, 24), QStringLiteral("p^.next"), 17, Orange,
               true, Qt::AlignCenter);
        w.code(RightColumn, walkCode(), WalkStepLine);
        continueHint(w);
        Frame wrong = explanation(WalkWrong, WalkQuestion);
        wrong.kk = 1;
        wrong.image1 = addPicture(QStringLiteral("walk_step.jpg"), w);
        wrong.image2 = QString::fromLatin1(PointerIcon);
        // The same place as on the question, so the icon stands still while the student goes to
        // the explanation and back. It must not move before the right answer, or it would show it.
        wrong.glide = iconAbove(shown[0]);
        wrong.wav = QString::fromLatin1(sounds::Wrong);
        add(wrong, paragraphs({alert("Не верно.") +
                                   " p^.next — это поле next того узла, на который указывает p, "
                                   "то есть адрес " +
                                   b("второго") + " узла.",
                               "Оператор p := p^.next переносит p на следующий узел — на один шаг вправо по "
                               "стрелке.",
                               "Щёлкните по рисунку и попробуйте ещё раз."}));
    }

    // Adds question 7, answered by typing, and frame 105, which explains it and gives the answer.
    void nilQuestion()
    {
        Slide s(QStringLiteral("Где кончается обход?"));
        const QList<NodeBox> nodes =
            listWithHead(s, WalkValues, NextCell::Crossed, {NodeLook::Plain, NodeLook::Focus});
        // These two captions belong to the picture, while the input box is laid over it between
        // them. They line up only as long as InputBox keeps its place.
        s.text(QRectF(640, 380, 340, 30), QStringLiteral("Ваш ответ — латинскими буквами:"), 16, Slide::ink(),
               true);
        s.text(QRectF(640, 456, 340, 26), QStringLiteral("Enter — проверить ответ"), 15, Muted);

        Frame f;
        f.n = NilQuestion;
        f.kk = 1; // reached by the right click on frame 6
        f.onRight = InsertHead;
        // The help label and the streak share one frame, so asking for help here shows the answer
        // and leads on to frame 8. Question 4, in contrast, has a hint that keeps the question
        // open.
        f.onWrong = NilRepeat; // the help label
        f.onStreak = NilRepeat;
        f.image1 = addPicture(QStringLiteral("walk_end.jpg"), s);
        f.image2 = QString::fromLatin1(PointerIcon);
        // Frames 5, 6 and 104 hold the icon above the first node, so coming here moves it one node
        // to the right, which is the step the text describes. Nodes stand 210 pixels apart, which
        // makes 42 ticks of 5 pixels.
        f.glide = iconAbove(nodes[1]);
        f.wav = QString::fromLatin1(sounds::Right);
        f.editBox = InputBox;
        // Typed answers are compared after the Latin letters are upper-cased, and the
        // answer may hold more words: "nil", "NIL" and "p = nil" are all right.
        f.zedit = QStringLiteral("NIL");
        add(f, paragraphs(
                   {praise("Верно!") + " После p := p^.next указатель p перешёл на второй узел — значок «p» "
                                       "переехал.",
                    "Шаг за шагом p дойдёт до последнего узла, а потом получит значение его поля next.",
                    b("Вопрос:") + " каким словом в Паскале обозначают пустой указатель, на котором "
                                   "останавливается цикл обхода? Введите его в поле справа."}));

        Slide r(QStringLiteral("Признак конца: nil"));
        // Three nodes instead of four: the chain ends at 180 + 3 * 160 + 2 * 50 = 760, which
        // leaves room for the pointer p drawn past the end at x = 830.
        const QList<NodeBox> shown = r.chain(ChainAt, {"3", "8", "5"}, Gap, NextCell::Nil);
        const QRectF head = r.pointer(HeadAt, QStringLiteral("head"));
        r.arrow(head.center(), shown.first().leftMiddle(), Slide::accent());
        r.ring(shown.last().next, Slide::bad());
        r.pointer(HeadAt + QPointF(790, 0), QStringLiteral("p"), QStringLiteral("nil"));
        r.text(QRectF(640, 322, 340, 24), QStringLiteral("p = nil — цикл закончен"), 16, Slide::bad(), true,
               Qt::AlignCenter);
        continueHint(r);
        // Leads forward to frame 8, because the answer is part of this text.
        Frame repeat = explanation(NilRepeat, InsertHead);
        repeat.image1 = addPicture(QStringLiteral("nil.jpg"), r);
        repeat.wav = QString::fromLatin1(sounds::Wrong);
        repeat.memo2Box = NoteBox;
        add(repeat,
            paragraphs({"Разберём ещё раз. В Паскале пустой указатель обозначают словом " + term("nil") +
                            " (в C и C++ — NULL или nullptr, в Python — None).",
                        "Поле next последнего узла равно nil, и цикл " + b("while p &lt;&gt; nil do") +
                            " заканчивается, когда p получает это значение.",
                        "Ответ на вопрос: " + b("NIL") + "."}),
            QStringLiteral("Запомните\n"
                           "Обход: p := head, затем p := p^.next, пока p <> nil.\n"
                           "Если забыть шаг p := p^.next, цикл не кончится никогда."));
    }

    // The picture of insertion at the head: `answered` adds the two new links.
    QList<NodeBox> insertScene(Slide& s, bool answered, NodeBox* added)
    {
        // The chain starts further right than usual to make room for the new node. With gaps of 40
        // it ends at 420 + 3 * 160 + 2 * 40 = 980; gaps of 50 would take it to 1000, the very edge
        // of the picture.
        const QList<NodeBox> nodes = s.chain(QPointF(420, 250), {"3", "8", "5"}, 40, NextCell::Nil);
        const QRectF head = s.pointer(HeadAt, QStringLiteral("head"));
        *added = s.node(QPointF(190, 130), QStringLiteral("1"), NodeLook::Added,
                        answered ? NextCell::Link : NextCell::Empty);
        s.text(QRectF(360, 140, 200, 44), QStringLiteral("новый узел q"), 16, Slide::good(), true);
        if (answered) {
            // The old link from head stays visible in grey beside the two green ones, so the
            // student can see what was replaced.
            s.arrow(head.center(), nodes.first().leftMiddle(), Grey, true);
            s.arrow(added->dot(), nodes.first().topMiddle(), Slide::good());
            // The numbers 1 and 2 match the marks { 1 } and { 2 } in the code that insertHead()
            // prints and the numbered steps of its text. All three have to be changed together.
            s.step(QPointF(390, 205), 1, Slide::good());
            s.curvedArrow(head.center(), QPointF(110, 190), QPointF(140, 162), added->leftMiddle(),
                          Slide::good());
            s.step(QPointF(120, 160), 2, Slide::good());
        } else {
            // Before the insertion head still points to the first node and the new node's link
            // cell is empty, so the picture doesn't give the answer to question 9 away.
            s.arrow(head.center(), nodes.first().leftMiddle(), Slide::accent());
        }
        return nodes;
    }

    // Frame 8 shows the finished insertion. The boxes that insertScene() returns aren't needed, as
    // any click goes on.
    void insertHead()
    {
        Slide s(QStringLiteral("Вставка в начало списка"));
        NodeBox added;
        insertScene(s, true, &added);
        s.code(RightColumn,
               {QStringLiteral("new(q);"), QStringLiteral("q^.data := 1;"),
                QStringLiteral("q^.next := head; { 1 }"), QStringLiteral("head := q;       { 2 }")});
        continueHint(s);

        Frame f = explanation(InsertHead, InsertHeadQuestion);
        f.image1 = addPicture(QStringLiteral("insert_head.jpg"), s);
        f.wav = QStringLiteral("o");
        add(f,
            paragraphs({"Новый узел создают процедурой " + b("new(q)") +
                            " и заполняют его данные. Потом "
                            "переставляют две ссылки, " +
                            alert("строго в этом порядке:"),
                        "1) новый узел указывает на бывший первый: " + b("q^.next := head") +
                            ";<br>"
                            "2) голова указывает на новый узел: " +
                            b("head := q") + ".",
                        "Если поменять шаги местами, адрес старого первого узла потеряется, а с ним и весь "
                        "список. Вставка в начало занимает одно и то же время при любой длине списка."}));
    }

    // Adds question 9 and explanation 106. Both use the scene without the new links, and 106 adds
    // a ring around the node that head points to.
    void insertHeadQuestion()
    {
        Slide s(QStringLiteral("Вопрос: вставка в начало"));
        // insertScene() writes through this pointer without checking it, so a variable is passed
        // even though its value isn't used here.
        NodeBox added;
        const QList<NodeBox> nodes = insertScene(s, false, &added);
        clickHint(s, QStringLiteral("Щёлкните по нужному узлу"));

        // The right node is the first of the old list, the one with value 3, which the explanation
        // names. The new node and the head box count as wrong.
        Frame f = clickQuestion(InsertHeadQuestion, nodes[0].box, InsertAfter, InsertWrong);
        f.image1 = addPicture(QStringLiteral("insert_question.jpg"), s);
        add(f, paragraphs({"Новый узел q нужно вставить в начало списка.",
                           "Первым выполняется оператор " + b("q^.next := head") + ".",
                           "Щёлкните по " + term("узлу") +
                               ", на который после этого будет указывать поле next нового узла."}));

        Slide w(QStringLiteral("Куда указывает head?"));
        const QList<NodeBox> shown = insertScene(w, false, &added);
        w.ring(shown[0].box, Orange);
        w.text(QRectF(shown[0].box.left() - 20, 322, 240, 24), QStringLiteral("сюда указывает head"), 16,
               Orange, true, Qt::AlignCenter);
        continueHint(w);
        Frame wrong = explanation(InsertWrong, InsertHeadQuestion);
        wrong.kk = 1;
        wrong.image1 = addPicture(QStringLiteral("insert_hint.jpg"), w);
        wrong.wav = QString::fromLatin1(sounds::Wrong);
        add(wrong, paragraphs({alert("Не верно.") + " head хранит адрес " + b("первого") + " узла списка.",
                               "После q^.next := head поле next нового узла хранит тот же адрес, то есть "
                               "указывает на бывший первый узел — со значением 3.",
                               "Щёлкните по рисунку и попробуйте ещё раз."}));
    }

    // Frame 10 closes question 9 and opens the next topic: it confirms the right click and then
    // explains insertion after p.
    void insertAfter()
    {
        Slide s(QStringLiteral("Вставка после узла p"));
        // The nodes are placed one by one, as the link from p to the node after it must be drawn
        // as an old one and q stands below the row. The step of 230 leaves gaps of 70.
        const NodeBox a = s.node(QPointF(180, 200), QStringLiteral("3"));
        const NodeBox p = s.node(QPointF(410, 200), QStringLiteral("8"), NodeLook::Focus);
        const NodeBox c = s.node(QPointF(640, 200), QStringLiteral("5"), NodeLook::Plain, NextCell::Nil);
        const NodeBox q = s.node(QPointF(500, 296), QStringLiteral("6"), NodeLook::Added);
        const QRectF head = s.pointer(QPointF(40, 181), QStringLiteral("head"));
        s.arrow(head.center(), a.leftMiddle(), Slide::accent());
        s.link(a, p);
        s.arrow(p.dot(), c.leftMiddle(), Grey, true);
        const QRectF pBox = s.pointer(QPointF(p.data.center().x() - 42, 100), QStringLiteral("p"));
        s.arrow(QPointF(pBox.center().x(), pBox.bottom()), QPointF(pBox.center().x(), p.box.top()),
                Slide::accent());
        // Step 1, q to the node after p, comes before step 2, p to q, as in the code beside it. In
        // the reverse order p^.next would already hold q, and the rest of the list would be lost.
        s.arrow(q.dot(), c.bottomMiddle(), Slide::good());
        s.step(QPointF(q.next.right() + 30, q.box.center().y()), 1, Slide::good());
        s.arrow(p.dot(), q.topMiddle(), Slide::good());
        s.step(QPointF(p.next.center().x() - 26, 280), 2, Slide::good());
        s.code(RightColumn,
               {QStringLiteral("new(q);"), QStringLiteral("q^.data := 6;"),
                QStringLiteral("q^.next := p^.next; { 1 }"), QStringLiteral("p^.next := q;       { 2 }")});
        continueHint(s);

        Frame f = explanation(InsertAfter, Remove);
        f.kk = 1; // reached by the right click on frame 9
        f.image1 = addPicture(QStringLiteral("insert_after.jpg"), s);
        f.wav = QString::fromLatin1(sounds::Right);
        add(f,
            paragraphs({praise("Верно!") + " Новый узел сначала указывает на бывший первый, потом head := q.",
                        "Вставка " + term("после узла p") +
                            " устроена так же:<br>"
                            "1) " +
                            b("q^.next := p^.next") +
                            " — новый узел указывает на того, кто стоял за p;<br>"
                            "2) " +
                            b("p^.next := q") + " — p указывает на новый узел.",
                        "И здесь порядок важен: сначала новый узел запоминает «хвост» списка, потом "
                        "перекидывают ссылку."}));
    }

    // Four nodes with p over the second; the third is the one to go.
    QList<NodeBox> removeScene(Slide& s, bool bypass)
    {
        // Shared by frames 11 and 12. `bypass` shows the removal done, with the third node marked
        // as removed and a curve passing over it; without it the third node is only in focus and
        // the links are whole.
        QList<NodeBox> n;
        const QStringList values = WalkValues;
        const NodeLook third = bypass ? NodeLook::Removed : NodeLook::Focus;
        // The nodes stand at x = 180, 390, 600 and 810, the same places as in listWithHead(). They
        // are drawn singly so that the two links of the third node can look different from the
        // first one.
        for (int k = 0; k < 4; ++k)
            n << s.node(ChainAt + QPointF(k * 210, 0), values[k], k == 2 ? third : NodeLook::Plain,
                        k == 3 ? NextCell::Nil : NextCell::Link);
        const QRectF head = s.pointer(HeadAt, QStringLiteral("head"));
        s.arrow(head.center(), n[0].leftMiddle(), Slide::accent());
        s.link(n[0], n[1]);
        s.link(n[1], n[2], bypass);
        s.link(n[2], n[3], bypass);
        // Here p is part of the picture. Frames 11 and 12 don't use the gliding icon.
        const QRectF pBox = s.pointer(QPointF(n[1].data.center().x() - 42, 110), QStringLiteral("p"));
        s.arrow(QPointF(pBox.center().x(), pBox.bottom()), QPointF(pBox.center().x(), n[1].box.top()),
                Slide::accent());
        if (bypass) {
            // Runs from the link dot of p's node over the third node to the top of the fourth,
            // which is what p^.next := q^.next does.
            s.curvedArrow(n[1].dot(), QPointF(620, 140), QPointF(850, 140), n[3].topMiddle(), Slide::good());
            s.text(QRectF(n[2].box.left() - 30, 322, 220, 24), QStringLiteral("q — удаляемый узел"), 16,
                   Slide::bad(), true, Qt::AlignCenter);
        } else {
            s.text(QRectF(n[2].box.left() - 30, 322, 220, 24), QStringLiteral("этот узел удалить"), 16,
                   Orange, true, Qt::AlignCenter);
        }
        return n;
    }

    // Frame 11 is reached from 10 and again from question 12, through the help label or a streak
    // of wrong answers, so its text must not assume a first visit.
    void remove()
    {
        Slide s(QStringLiteral("Удаление узла"));
        removeScene(s, true);
        s.code(RightColumn, {QStringLiteral("q := p^.next;"), QStringLiteral("p^.next := q^.next;"),
                             QStringLiteral("dispose(q);")});
        continueHint(s);

        Frame f = explanation(Remove, RemoveQuestion);
        f.image1 = addPicture(QStringLiteral("delete.jpg"), s);
        add(f, paragraphs({"Чтобы удалить узел, стоящий " + b("после p") +
                               ", его обходят ссылкой: " + b("p^.next := q^.next") +
                               ", где q — удаляемый узел. Потом память узла "
                               "возвращают системе: " +
                               b("dispose(q)") + ".",
                           "Первый узел удаляют ещё проще: q := head; head := head^.next; dispose(q).",
                           alert("Осторожно:") +
                               " перед удалением проверьте, что узел есть (p^.next &lt;&gt; nil), "
                               "иначе программа обратится по адресу nil."}));
    }

    // Question 12 has no side frames of its own: the explanation on frame 11 serves for both help
    // and a streak, and from there the student comes back to answer.
    void removeQuestion()
    {
        Slide s(QStringLiteral("Вопрос: удаление"));
        removeScene(s, false);

        Frame f;
        f.n = RemoveQuestion;
        f.onRight = Summary;
        f.onWrong = Remove; // the help label goes back to the explanation
        f.onStreak = Remove;
        f.image1 = addPicture(QStringLiteral("delete_question.jpg"), s);
        f.listBox = ListBox;
        // Has to match one line of the list below character for character; changing the wording of
        // one means changing the other.
        f.zedit = QStringLiteral("p^.next := p^.next^.next");
        add(f,
            paragraphs({"Указатель p стоит на узле 8. Нужно исключить из списка узел, который стоит " +
                            b("после p") + ", не разрывая список.",
                        b("Вопрос:") + " какой оператор это сделает? Выберите его в списке справа.",
                        em("Щелчок по жёлтой надписи с ответом вернёт к объяснению удаления.")}),
            QStringLiteral("p := p^.next\n"
                           "p^.next := p^.next^.next\n"
                           "dispose(p)\n"
                           "p^.next := nil"));
    }

    // The one frame with a web page. The page covers x = 520 to 980 and y = 60 to 560, so the
    // head, the chain, the cards and the text all have to fit to the left of it.
    void summary()
    {
        Slide s(QStringLiteral("Итоги урока"));
        // The web view takes the right half from x = 520: the diagram keeps left of it.
        const QRectF head = s.pointer(QPointF(16, 122), QStringLiteral("head"));
        const QList<NodeBox> nodes = s.chain(QPointF(122, 151), {"1", "3", "8"}, 24, NextCell::Nil, 0.7);
        s.arrow(head.center(), nodes.first().leftMiddle(), Slide::accent());
        // Two columns of cards, 20 to 252 and 268 to 500, so the right one ends 20 pixels before
        // the web page.
        s.card(QRectF(20, 228, 232, 56), QStringLiteral("узел"), QStringLiteral("data + next"));
        s.card(QRectF(268, 228, 232, 56), QStringLiteral("голова"), QStringLiteral("head"));
        s.card(QRectF(20, 298, 232, 56), QStringLiteral("конец списка"), QStringLiteral("next = nil"));
        s.card(QRectF(268, 298, 232, 56), QStringLiteral("шаг обхода"), QStringLiteral("p := p^.next"));
        // Placed 20 pixels below the page and given the same width, since the page covers the
        // right side of the picture down to y = 560.
        continueHint(s, QRectF(520, 580, 460, 40));

        Frame f = explanation(Summary, End);
        f.image1 = addPicture(QStringLiteral("summary.jpg"), s);
        f.mid = QString::fromLatin1(sounds::Finish);
        // The same constant names the file that writeCourse() puts into html/.
        f.html = QString::fromLatin1(ReferencePage);
        f.webBox = Box{520, 60, 460, 500};
        // The usual text box reaches x = 620 and would run under the web page; this one stops at
        // 500. Its width is not 0, so add() leaves it alone.
        f.memo1Box = Box{20, 372, 480, 250};
        add(f, paragraphs(
                   {b("Итоги.") + " Односвязный список — цепочка узлов (data, next); " + term("head") +
                        " — адрес первого узла; конец списка — " + term("nil") + ".",
                    "Обход — p := p^.next, пока p &lt;&gt; nil. Вставка и удаление — перестановка одной-двух "
                    "ссылок, без сдвига остальных элементов.",
                    "Справа — памятка «Операции над списком». Щёлкните по рисунку, чтобы закончить урок и "
                    "увидеть оценку."}));
    }

    // The last frame points to itself in all three jumps, so no number leads out of the lesson. It
    // has no picture of its own.
    void end()
    {
        Frame f = explanation(End, End);
        f.image2 = QStringLiteral("EXIT"); // the results window opens
        add(f, paragraphs({"Урок окончен."}));
    }
};

} // namespace

// The calls follow the main road from 1 to 14, and the frames are stored in the order they are
// added.
Lesson buildLesson()
{
    LessonBuilder lb;
    // This picture is a ready-made icon and not a Slide, so it goes in without addPicture(). Its
    // key must equal the image2 of the frames that show it. writeCourse() tells it from the slides
    // by its size and never adds grain to it.
    lb.lesson.pictures.insert(QString::fromLatin1(PointerIcon), pointerIcon());
    lb.intro();
    lb.nodeParts();
    lb.nodeQuestion();
    lb.headQuestion();
    lb.walk();
    lb.walkQuestion();
    lb.nilQuestion();
    lb.insertHead();
    lb.insertHeadQuestion();
    lb.insertAfter();
    lb.remove();
    lb.removeQuestion();
    lb.summary();
    lb.end();
    return lb.lesson;
}

// The keys are the field names of the frame table. writeFrameTable() picks the values in the order
// of allFields(), so the order of the lines here doesn't matter.
QVariantMap rowOf(const Frame& f)
{
    // Anything but these two words counts as a picture, even an empty string, and gets the 64 x 64
    // size below. Another special word for this field would have to be added here.
    const bool hasIcon = f.image2 != QLatin1String("w") && f.image2 != QLatin1String("EXIT");
    // QRectF::isNull() is true when width and height are both 0, whatever the position. Such a
    // rectangle is stored as four zeros, so a leftover position can't get into the table.
    const QRectF a = f.answer.isNull() ? QRectF() : f.answer;
    auto box = [](QVariantMap& row, const frametable::Geometry& fields, const Box& b) {
        row.insert(fields.x, b.x);
        row.insert(fields.y, b.y);
        row.insert(fields.width, b.w);
        row.insert(fields.height, b.h);
    };
    // The key is still put into the row, with a null value, so the check at the end accepts it and
    // SqliteFile stores NULL instead of an empty text.
    auto textOrNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    namespace field = frametable::field;

    QVariantMap row;
    row.insert(field::Number, f.n);
    row.insert(field::RightJump, f.onRight);
    row.insert(field::WrongJump, f.onWrong);
    // Cell boxes may have fractional edges. Each edge is rounded by itself, so the stored size can
    // differ slightly: 10.4 to 20.6 becomes 10 to 21. The result is still a double, so SqliteFile
    // binds it as a real.
    row.insert(frametable::AnswerArea.left, std::round(a.left()));
    row.insert(frametable::AnswerArea.top, std::round(a.top()));
    // QRectF::right() is left + width, without the one-pixel difference that QRect has, so no
    // correction is needed here or for bottom().
    row.insert(frametable::AnswerArea.right, std::round(a.right()));
    row.insert(frametable::AnswerArea.bottom, std::round(a.bottom()));
    row.insert(field::StreakJump, f.onStreak);
    // Kept for the editor only; the lesson never reads them.
    row.insert(frametable::KeptArea.top, 0.0);
    // Written as 0.0 and not 0, because SqliteFile chooses the column's stored type by the type of
    // the value.
    row.insert(frametable::KeptArea.right, 0.0);
    row.insert(frametable::KeptArea.bottom, 0.0);
    row.insert(field::WindowMode, f.windowMode);
    row.insert(field::Picture, f.image1);
    row.insert(field::Scored, f.kk);
    row.insert(field::Sound, f.wav);
    row.insert(field::Music, f.mid);
    box(row, frametable::TextBox, f.memo1Box);
    box(row, frametable::NoteBox, f.memo2Box);
    row.insert(field::Page, f.html);
    box(row, frametable::PageBox, f.webBox);
    box(row, frametable::AnswerListBox, f.listBox);
    row.insert(field::SecondPicture, f.image2);
    row.insert(frametable::SecondPictureBox.x, f.glide.x());
    row.insert(frametable::SecondPictureBox.y, f.glide.y());
    // Frames without an icon store a zero size, so the last frame's "EXIT" doesn't reserve a place
    // on the picture.
    row.insert(frametable::SecondPictureBox.width, hasIcon ? 64.0 : 0.0);
    row.insert(frametable::SecondPictureBox.height, hasIcon ? 64.0 : 0.0);
    // An explicit null: leaving the field out would make the check below throw.
    row.insert(field::KeptForm, QVariant());
    box(row, frametable::KeptFormBox, Box{});
    box(row, frametable::AnswerBox, f.editBox);
    row.insert(field::RightAnswer, textOrNull(f.zedit));
    row.insert(field::Program, QStringLiteral("w"));
    row.insert(field::ProgramKind, 0);
    row.insert(field::Text, textOrNull(f.memo1));
    row.insert(field::Note, textOrNull(f.memo2));

    // The frame table's field list is the one place the schema lives; a field added
    // there and not here must not slip into the table as a silent blank.
    for (const QString& field : frametable::allFields())
        if (!row.contains(field))
            throw plat::Error(QStringLiteral("Кадр %1 демонстрационного урока: нет значения для поля %2")
                                  .arg(f.n)
                                  .arg(field));
    // Reached only when all fields of the schema have a key. The check looks at keys, not values,
    // and a key the schema doesn't know isn't reported: writeFrameTable() simply never asks for
    // it.
    return row;
}

} // namespace demo

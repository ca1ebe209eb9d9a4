#include "program.h"

#include "editorwindow.h"
#include "journalwindow.h"
#include "lessonstate.h"
#include "lessonwindow.h"
#include "registerwindow.h"
#include "resultswindow.h"
#include "splashwindow.h"

#include "app/guard.h"


namespace program {

void createWindows()
{
    lesson = LessonState{};
    plat::Form::resetActiveForm();
    zastavka = new Tzastavka;
    regi = new Tregi;
    plat::guarded([] { regi->FormCreate(); });
    Itog = new TItog;
    Form1 = new TForm1;
    plat::guarded([] { Form1->FormCreate(); });
    Form2 = new TForm2;
    Form3 = new TForm3;
}

void destroyWindows()
{
    delete Form3;
    delete Form2;
    delete Form1;
    delete Itog;
    delete regi;
    delete zastavka;
    Form3 = nullptr;
    zastavka = nullptr;
    Form2 = nullptr;
    Form1 = nullptr;
    Itog = nullptr;
    regi = nullptr;
}

} // namespace program

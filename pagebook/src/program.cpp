#include "program.h"

#include "aboutwindow.h"
#include "catalogwindow.h"
#include "entryscreen.h"
#include "picturewindow.h"
#ifndef PAGEBOOK_SHORT_EDITION
#include "videowindow.h"
#endif

#include "app/guard.h"


namespace program {

void createWindows()
{
    plat::Form::resetActiveForm();
    Form3 = new TForm3;
    Form1 = new TForm1;
    plat::guarded([] { Form1->FormCreate(); });
    Form4 = new TForm4;
    plat::guarded([] { Form4->FormCreate(); });
    Form5 = new TForm5;
#ifndef PAGEBOOK_SHORT_EDITION
    Form6 = new TForm6;
    plat::guarded([] { Form6->FormCreate(); });
#endif
}

void destroyWindows()
{
#ifndef PAGEBOOK_SHORT_EDITION
    delete Form6;
    Form6 = nullptr;
#endif
    delete Form5;
    delete Form4;
    delete Form1;
    delete Form3;
    Form5 = nullptr;
    Form4 = nullptr;
    Form1 = nullptr;
    Form3 = nullptr;
}

} // namespace program

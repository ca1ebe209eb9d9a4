#include "program.h"

#include "datamodule.h"
#include "filterwindow.h"
#include "helpwindow.h"
#include "mainwindow.h"
#include "medicinedialog.h"
#include "searchwindow.h"

#include "app/guard.h"
#include "app/messages.h"
#include "app/placement.h"


namespace program {

void createWindows()
{
    plat::setApplicationTitle(QStringLiteral("Drug"));
    plat::Form::resetActiveForm();
    Form1 = new TForm1;
    DataModule2 = new TDataModule2;
    plat::guarded([] { DataModule2->DataModuleCreate(); });
    Form1->connectDataModule();
    // The other windows belong to the main window: they stay above it and open centred on it.
    Form3 = new TForm3(Form1);
    Form4 = new TForm4(Form1);
    Form5 = new TForm5(Form1);
    Form6 = new TForm6(Form1);
    for (QWidget* window : {static_cast<QWidget*>(Form3), static_cast<QWidget*>(Form4),
                            static_cast<QWidget*>(Form5), static_cast<QWidget*>(Form6)})
        plat::closeOnEscape(window);
}

void destroyWindows()
{
    delete Form6;
    delete Form5;
    delete Form4;
    delete Form3;
    delete DataModule2;
    delete Form1;
    Form6 = nullptr;
    Form5 = nullptr;
    Form4 = nullptr;
    Form3 = nullptr;
    DataModule2 = nullptr;
    Form1 = nullptr;
}

} // namespace program

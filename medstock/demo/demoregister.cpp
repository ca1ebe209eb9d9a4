/*
 * Fills a medicine register with invented but plausible stock, drawn at random from fixed tables
 * of substances, forms and makers. MedicineMaker turns a series number into a repeatable run of
 * medicines, and two fillRegister overloads store that run, one through a raw SQLite handle and
 * one through plat::Connection. Both store the group and maker names first and in table order,
 * because a medicine refers to them by position, counted from 1. The rows go in as one
 * transaction, so a reported failure among the medicines leaves none of them behind. writeRegister
 * builds a new register under a temporary name with the SQLite overload and renames it once it is
 * complete.
 */
#include "demoregister.h"

#include "medicinestore.h"

#include "app/error.h"
#include "data/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include <sqlite3.h>

namespace demoregister {

namespace {

// A substance: its Russian and Latin names, its group (1-based) and its usual doses.
struct Substance
{
    const char* russian;
    // Stored with the Latin half of the dose, so a medicine's two names always describe the same
    // strength.
    const char* latin;
    // Goes into the medicine unchanged as its gruppa, so it must be a position in Groups counted
    // from 1, here 1 to 41.
    int group;
    const char* doses; // "|"-separated; each dose in Russian and Latin: "100 мг~100 mg"
    // Comma-separated and counted from 0, unlike the group: "0,7,4" means tablets, suppositories
    // and syrup.
    const char* forms; // the forms it is made in, as indexes of Forms
};

// Groups, by the number the substances use.
const char* const Groups[] = {
    "Анальгетики",                                 // 1
    "Нестероидные противовоспалительные средства", // 2
    "Антибиотики пенициллинового ряда",            // 3
    "Цефалоспорины",                               // 4
    "Макролиды",                                   // 5
    "Фторхинолоны",                                // 6
    "Тетрациклины",                                // 7
    "Противогрибковые средства",                   // 8
    "Противовирусные средства",                    // 9
    "Антигистаминные средства",                    // 10
    "Ингибиторы протонного насоса",                // 11
    "Блокаторы H2-гистаминовых рецепторов",        // 12
    "Противодиарейные средства",                   // 13
    "Ферментные препараты",                        // 14
    "Бета-адреноблокаторы",                        // 15
    "Ингибиторы АПФ",                              // 16
    "Блокаторы кальциевых каналов",                // 17
    "Антагонисты рецепторов ангиотензина II",      // 18
    "Диуретики",                                   // 19
    "Статины",                                     // 20
    "Антикоагулянты",                              // 21
    "Антиагреганты",                               // 22
    "Сердечные гликозиды",                         // 23
    "Нитраты",                                     // 24
    "Сахароснижающие средства",                    // 25
    "Глюкокортикостероиды",                        // 26
    "Витамины",                                    // 27
    "Минеральные вещества",                        // 28
    "Ноотропные средства",                         // 29
    "Седативные средства",                         // 30
    "Противоэпилептические средства",              // 31
    "Муколитические и отхаркивающие средства",     // 32
    "Бронхолитики",                                // 33
    "Деконгестанты",                               // 34
    "Антисептики",                                 // 35
    "Спазмолитики",                                // 36
    "Слабительные средства",                       // 37
    "Противорвотные средства",                     // 38
    "Местные анестетики",                          // 39
    "Противопротозойные средства",                 // 40
    "Средства растительного происхождения",        // 41
};

// Sixty makers of our own invention; a third have names longer than twenty characters.
const char* const Makers[] = {
    "Северфарм",
    "Волжская фармацевтическая фабрика",
    "Уральский химико-фармацевтический завод",
    "Фармконтинент",
    "Медиплант",
    "БиоГаленика",
    "Сибирские лекарства",
    "Алтайский завод лекарственных трав",
    "Невская фармация",
    "Камская биохимия",
    "Приокский фармацевтический комбинат",
    "Тверьфарм",
    "Медисинтез",
    "Зеленодольская фармацевтическая фабрика",
    "Фарма-Восток",
    "Донские медикаменты",
    "Вектор здоровья",
    "Байкалфарм",
    "Ладога Медика",
    "Ярославский завод готовых лекарств",
    "Курская биофабрика",
    "Фитолекс",
    "Крымский химико-фармацевтический комбинат",
    "Аптечная линия",
    "Новосибирская фармацевтическая компания",
    "Мединвест",
    "Ростфарм",
    "Омская фабрика лекарственных средств",
    "Целитель-М",
    "Карельские травы",
    "Фармакор Продакшн",
    "Пермская химико-фармацевтическая фабрика",
    "Иммунотех",
    "Вологодские лекарственные растения",
    "Самарамедпром",
    "Биотэк-Центр",
    "Казанский медико-инструментальный завод",
    "Лекфарм",
    "Амурфармация",
    "Южный фармацевтический завод",
    "Pharmavita GmbH",
    "Medicor Laboratories",
    "Salutaris Pharmaceuticals Ltd.",
    "Nordic Remedies AB",
    "Farmaceutica Iberica S.A.",
    "Helvetia Pharma",
    "Balkanpharm",
    "Danubia Gyógyszergyár",
    "Vistula Farmacja",
    "Adriatic Medica d.o.o.",
    "Sanitas Bohemia",
    "Kaunas Pharma",
    "Riga Laboratories",
    "Anatolia Ilac Sanayi",
    "Indus Life Sciences",
    "Ganges Therapeutics Private Limited",
    "Mekong Pharmaceutical Joint Stock Company",
    "Andes Biofarma",
    "Atlas Healthcare",
    "Caspian Pharm",
};

// next() indexes other tables with these numbers and takes both halves of a dose without checking.
// A new row therefore needs form indexes from 0 to 14, a group from 1 to 41 and a "~" in every
// dose. A comma inside a dose, as in "2,5 мг", does no harm, because doses are split only at "|"
// and "~". Adding or moving rows changes which medicines a given series produces.
const Substance Substances[] = {
    {"Парацетамол", "Paracetamolum", 1, "200 мг~200 mg|325 мг~325 mg|500 мг~500 mg", "0,7,4"},
    {"Метамизол натрия", "Metamizolum natricum", 1, "500 мг~500 mg|50%~50%", "0,3"},
    {"Ацетилсалициловая кислота", "Acidum acetylsalicylicum", 2, "100 мг~100 mg|500 мг~500 mg", "0"},
    {"Ибупрофен", "Ibuprofenum", 2, "200 мг~200 mg|400 мг~400 mg|100 мг/5 мл~100 mg/5 ml", "1,2,4,6"},
    {"Диклофенак", "Diclofenacum", 2, "25 мг~25 mg|50 мг~50 mg|1%~1%", "1,3,6,7"},
    {"Кеторолак", "Ketorolacum", 2, "10 мг~10 mg|30 мг/мл~30 mg/ml", "0,3"},
    {"Нимесулид", "Nimesulidum", 2, "100 мг~100 mg", "0,8"},
    {"Амоксициллин", "Amoxicillinum", 3, "250 мг~250 mg|500 мг~500 mg|1 г~1 g", "0,2,8"},
    {"Ампициллин", "Ampicillinum", 3, "250 мг~250 mg|1 г~1 g", "0,8"},
    {"Бензилпенициллин", "Benzylpenicillinum", 3, "1 000 000 ЕД~1 000 000 UI", "8"},
    {"Цефтриаксон", "Ceftriaxonum", 4, "500 мг~500 mg|1 г~1 g", "8"},
    {"Цефазолин", "Cefazolinum", 4, "1 г~1 g", "8"},
    {"Цефуроксим", "Cefuroximum", 4, "250 мг~250 mg|750 мг~750 mg", "1,8"},
    {"Азитромицин", "Azithromycinum", 5, "250 мг~250 mg|500 мг~500 mg", "1,2"},
    {"Кларитромицин", "Clarithromycinum", 5, "250 мг~250 mg|500 мг~500 mg", "1"},
    {"Ципрофлоксацин", "Ciprofloxacinum", 6, "250 мг~250 mg|500 мг~500 mg|0,3%~0,3%", "1,13"},
    {"Левофлоксацин", "Levofloxacinum", 6, "250 мг~250 mg|500 мг~500 mg", "1"},
    {"Доксициклин", "Doxycyclinum", 7, "100 мг~100 mg", "2"},
    {"Тетрациклин", "Tetracyclinum", 7, "100 мг~100 mg|3%~3%", "0,5"},
    {"Флуконазол", "Fluconazolum", 8, "50 мг~50 mg|150 мг~150 mg", "2"},
    {"Нистатин", "Nystatinum", 8, "500 000 ЕД~500 000 UI", "0,7"},
    {"Клотримазол", "Clotrimazolum", 8, "1%~1%|100 мг~100 mg", "0,5,12"},
    {"Ацикловир", "Aciclovirum", 9, "200 мг~200 mg|400 мг~400 mg|5%~5%", "0,5"},
    {"Осельтамивир", "Oseltamivirum", 9, "75 мг~75 mg", "2"},
    {"Лоратадин", "Loratadinum", 10, "10 мг~10 mg", "0,4"},
    {"Цетиризин", "Cetirizinum", 10, "10 мг~10 mg|10 мг/мл~10 mg/ml", "1,9"},
    {"Хлоропирамин", "Chloropyraminum", 10, "25 мг~25 mg", "0"},
    {"Дифенгидрамин", "Diphenhydraminum", 10, "50 мг~50 mg|1%~1%", "0,6"},
    {"Омепразол", "Omeprazolum", 11, "20 мг~20 mg|40 мг~40 mg", "2"},
    {"Пантопразол", "Pantoprazolum", 11, "20 мг~20 mg|40 мг~40 mg", "1"},
    {"Фамотидин", "Famotidinum", 12, "20 мг~20 mg|40 мг~40 mg", "1"},
    {"Ранитидин", "Ranitidinum", 12, "150 мг~150 mg", "1"},
    {"Лоперамид", "Loperamidum", 13, "2 мг~2 mg", "2"},
    {"Смектит диоктаэдрический", "Smectitum dioctaedricum", 13, "3 г~3 g", "8"},
    {"Панкреатин", "Pancreatinum", 14, "10 000 ЕД~10 000 UI|25 000 ЕД~25 000 UI", "1,2"},
    {"Бисопролол", "Bisoprololum", 15, "2,5 мг~2,5 mg|5 мг~5 mg|10 мг~10 mg", "1"},
    {"Метопролол", "Metoprololum", 15, "25 мг~25 mg|50 мг~50 mg|100 мг~100 mg", "0"},
    {"Эналаприл", "Enalaprilum", 16, "5 мг~5 mg|10 мг~10 mg|20 мг~20 mg", "0"},
    {"Каптоприл", "Captoprilum", 16, "25 мг~25 mg|50 мг~50 mg", "0"},
    {"Лизиноприл", "Lisinoprilum", 16, "5 мг~5 mg|10 мг~10 mg", "0"},
    {"Амлодипин", "Amlodipinum", 17, "5 мг~5 mg|10 мг~10 mg", "0"},
    {"Нифедипин", "Nifedipinum", 17, "10 мг~10 mg|20 мг~20 mg", "1"},
    {"Лозартан", "Losartanum", 18, "25 мг~25 mg|50 мг~50 mg|100 мг~100 mg", "1"},
    {"Валсартан", "Valsartanum", 18, "80 мг~80 mg|160 мг~160 mg", "1"},
    {"Фуросемид", "Furosemidum", 19, "40 мг~40 mg|10 мг/мл~10 mg/ml", "0,3"},
    {"Гидрохлоротиазид", "Hydrochlorothiazidum", 19, "25 мг~25 mg|100 мг~100 mg", "0"},
    {"Спиронолактон", "Spironolactonum", 19, "25 мг~25 mg|50 мг~50 mg", "0,2"},
    {"Аторвастатин", "Atorvastatinum", 20, "10 мг~10 mg|20 мг~20 mg|40 мг~40 mg", "1"},
    {"Симвастатин", "Simvastatinum", 20, "10 мг~10 mg|20 мг~20 mg", "1"},
    {"Варфарин", "Warfarinum", 21, "2,5 мг~2,5 mg", "0"},
    {"Гепарин натрия", "Heparinum natricum", 21, "5000 ЕД/мл~5000 UI/ml|1000 ЕД/г~1000 UI/g", "3,5,6"},
    {"Клопидогрел", "Clopidogrelum", 22, "75 мг~75 mg", "1"},
    {"Дигоксин", "Digoxinum", 23, "0,25 мг~0,25 mg", "0"},
    {"Нитроглицерин", "Nitroglycerinum", 24, "0,5 мг~0,5 mg|0,4 мг/доза~0,4 mg/dosis", "0,10"},
    {"Изосорбида динитрат", "Isosorbidi dinitras", 24, "10 мг~10 mg|20 мг~20 mg", "0"},
    {"Метформин", "Metforminum", 25, "500 мг~500 mg|850 мг~850 mg|1000 мг~1000 mg", "1"},
    {"Гликлазид", "Gliclazidum", 25, "30 мг~30 mg|60 мг~60 mg", "0"},
    {"Преднизолон", "Prednisolonum", 26, "5 мг~5 mg|30 мг/мл~30 mg/ml|0,5%~0,5%", "0,3,5"},
    {"Дексаметазон", "Dexamethasonum", 26, "0,5 мг~0,5 mg|4 мг/мл~4 mg/ml|0,1%~0,1%", "0,3,13"},
    {"Аскорбиновая кислота", "Acidum ascorbinicum", 27, "50 мг~50 mg|500 мг~500 mg|5%~5%", "0,3,11"},
    {"Фолиевая кислота", "Acidum folicum", 27, "1 мг~1 mg|5 мг~5 mg", "0"},
    {"Цианокобаламин", "Cyanocobalaminum", 27, "500 мкг/мл~500 mcg/ml", "3"},
    {"Ретинол", "Retinolum", 27, "33 000 МЕ~33 000 UI|3,44%~3,44%", "2,9"},
    {"Колекальциферол", "Colecalciferolum", 27, "500 МЕ~500 UI|15 000 МЕ/мл~15 000 UI/ml", "0,9"},
    {"Калия и магния аспарагинат", "Kalii et magnesii asparaginas", 28, "175 мг + 175 мг~175 mg + 175 mg",
     "0"},
    {"Кальция карбонат", "Calcii carbonas", 28, "500 мг~500 mg|1250 мг~1250 mg", "0"},
    {"Железа сульфат", "Ferri sulfas", 28, "320 мг~320 mg", "1"},
    {"Натрия хлорид", "Natrii chloridum", 28, "0,9%~0,9%|10%~10%", "3"},
    {"Пирацетам", "Piracetamum", 29, "400 мг~400 mg|800 мг~800 mg|20%~20%", "1,2,3"},
    {"Глицин", "Glycinum", 29, "100 мг~100 mg", "0"},
    {"Валерианы лекарственной корневища с корнями", "Valerianae officinalis rhizomata cum radicibus", 30,
     "20 мг~20 mg|1,5 г~1,5 g", "1,14"},
    {"Пустырника трава", "Leonuri herba", 30, "14 мг~14 mg|1,5 г~1,5 g", "0,14"},
    {"Карбамазепин", "Carbamazepinum", 31, "200 мг~200 mg|400 мг~400 mg", "0"},
    {"Вальпроевая кислота", "Acidum valproicum", 31, "300 мг~300 mg|500 мг~500 mg", "1"},
    {"Амброксол", "Ambroxolum", 32, "30 мг~30 mg|15 мг/5 мл~15 mg/5 ml", "0,4"},
    {"Бромгексин", "Bromhexinum", 32, "8 мг~8 mg|4 мг/5 мл~4 mg/5 ml", "0,4"},
    {"Ацетилцистеин", "Acetylcysteinum", 32, "100 мг~100 mg|200 мг~200 mg|600 мг~600 mg", "8,11"},
    {"Сальбутамол", "Salbutamolum", 33, "100 мкг/доза~100 mcg/dosis|2 мг~2 mg", "0,10"},
    {"Ипратропия бромид", "Ipratropii bromidum", 33, "20 мкг/доза~20 mcg/dosis", "10"},
    {"Ксилометазолин", "Xylometazolinum", 34, "0,05%~0,05%|0,1%~0,1%", "9,10"},
    {"Нафазолин", "Naphazolinum", 34, "0,05%~0,05%|0,1%~0,1%", "9"},
    {"Хлоргексидин", "Chlorhexidinum", 35, "0,05%~0,05%|5 мг~5 mg", "12,7"},
    {"Водорода пероксид", "Hydrogenii peroxidum", 35, "3%~3%", "12"},
    {"Повидон-йод", "Povidonum-iodum", 35, "10%~10%", "12,5"},
    {"Бриллиантовый зелёный", "Viride nitens", 35, "1%~1%", "12"},
    {"Дротаверин", "Drotaverinum", 36, "40 мг~40 mg|80 мг~80 mg|20 мг/мл~20 mg/ml", "0,3"},
    {"Папаверин", "Papaverinum", 36, "40 мг~40 mg|20 мг~20 mg", "0,7"},
    {"Бисакодил", "Bisacodylum", 37, "5 мг~5 mg|10 мг~10 mg", "1,7"},
    {"Лактулоза", "Lactulosum", 37, "667 мг/мл~667 mg/ml", "4"},
    {"Метоклопрамид", "Metoclopramidum", 38, "10 мг~10 mg|5 мг/мл~5 mg/ml", "0,3"},
    {"Ондансетрон", "Ondansetronum", 38, "4 мг~4 mg|8 мг~8 mg", "1,3"},
    {"Лидокаин", "Lidocainum", 39, "2%~2%|10%~10%", "3,10"},
    {"Прокаин", "Procainum", 39, "0,5%~0,5%|2%~2%", "3"},
    {"Метронидазол", "Metronidazolum", 40, "250 мг~250 mg|500 мг~500 mg|0,5%~0,5%", "0,6,3"},
    {"Эхинацеи пурпурной трава", "Echinaceae purpureae herba", 41, "100 мг~100 mg|1,5 г~1,5 g", "0,14"},
    {"Ромашки аптечной цветки", "Chamomillae recutitae flores", 41, "1,5 г~1,5 g", "14"},
    {"Шалфея лекарственного листья", "Salviae officinalis folia", 41, "1,5 г~1,5 g", "14"},
    {"Активированный уголь", "Carbo activatus", 13, "250 мг~250 mg", "0"},
};

// A dosage form, put after the dose in both names of a medicine.
struct Form
{
    const char* russian;
    const char* latin;
};

// The position here is the form's number, both in the forms field of Substances and in the
// conditions of formsFor. Put new forms at the end; inserting one in the middle shifts the meaning
// of every later number. The Latin names are read with fromLatin1 and must stay plain ASCII, while
// the Russian ones are read as UTF-8.
const Form Forms[] = {
    {"таблетки", "tabulettae"},
    {"таблетки, покрытые плёночной оболочкой", "tabulettae obductae"},
    {"капсулы", "capsulae"},
    {"раствор для инъекций", "solutio pro injectionibus"},
    {"сироп", "sirupus"},
    {"мазь", "unguentum"},
    {"гель", "gelum"},
    {"суппозитории", "suppositoria"},
    {"порошок", "pulvis"},
    {"капли", "guttae"},
    {"спрей", "spray"},
    {"гранулы", "granulae"},
    {"раствор для наружного применения", "solutio ad usum externum"},
    {"капли глазные", "guttae ophthalmicae"},
    {"измельчённое сырьё", "herba concisa"},
};

// The forms that suit a dose among those the substance is made in: a percentage is no
// tablet, a dose per millilitre is a liquid; when none suits, any of the substance's.
QVector<int> formsFor(const Substance& substance, const QString& dose)
{
    // Everything the substance is made in, in table order. It is both the list to filter and the
    // answer when the filter leaves nothing.
    QVector<int> all;
    for (const QString& f : QString::fromLatin1(substance.forms).split(QLatin1Char(',')))
        all << f.toInt();
    // The kind of dose is told from marks in its Russian text, so the caller must pass the half
    // before the "~"; the Latin half has no "/мл", "/доза" or "/г".
    const bool percent = dose.contains(QLatin1Char('%'));
    const bool perMillilitre = dose.contains(QStringLiteral("/мл"));
    const bool metered = dose.contains(QStringLiteral("/доза"));
    const bool perGram = dose.contains(QStringLiteral("/г"));
    QVector<int> suitable;
    for (int f : std::as_const(all)) {
        // Tablets, coated tablets and capsules are 0 to 2; then come suppositories 7, powder 8,
        // granules 11 and cut herb 14.
        const bool solid = f <= 2 || f == 7 || f == 8 || f == 11 || f == 14;
        // The first mark that applies decides, in this order: per dose, per gram, percent, per
        // millilitre. A dose with none of them takes a solid form or syrup. Dexamethasone, made in
        // "0,3,13", shows the effect: "0,5 мг" leaves tablets, while "0,1%" leaves injection
        // solution and eye drops. Heparin's "1000 ЕД/г" with "3,5,6" leaves ointment and gel.
        const bool fits = metered         ? f == 10
                          : perGram       ? f == 5 || f == 6
                          : percent       ? f == 3 || f == 5 || f == 6 || f == 9 || f == 12 || f == 13
                          : perMillilitre ? f == 3 || f == 4 || f == 9 || f == 12 || f == 13
                                          : solid || f == 4;
        if (fits) suitable << f;
    }
    // The result must not be empty: next() picks from it, and picking from zero items would ask
    // the distribution for the range 0 to -1, which is undefined.
    return suitable.isEmpty() ? all : suitable;
}

// Runs SQL that needs no parameters and turns a refusal into a plat::Error naming the register and
// SQLite's reason.
void exec(sqlite3* db, const char* sql, const QString& path)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite allocated the message, so it is copied into a QString first and then released
        // with sqlite3_free. The pointer can be null, hence the "?".
        const QString reason = QString::fromUtf8(error ? error : "?");
        sqlite3_free(error);
        throw plat::Error(QStringLiteral("Не удалось записать реестр %1: %2.").arg(path, reason));
    }
}

// Binds text to a parameter counted from 1. The length passed is in UTF-8 bytes, not characters; a
// Cyrillic letter takes two.
void bindText(sqlite3_stmt* stmt, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy. The array dies when this function returns,
    // before the caller steps the statement.
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

// The list is built on the first call and kept until the program ends, so the reference stays
// valid. The name at index i belongs to group number i + 1.
const QStringList& groupNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const char* g : Groups)
            list << QString::fromUtf8(g);
        return list;
    }();
    return names;
}

// Built once like the group names. The order matters in the same way, since next() draws a maker
// as a number from 1 to the length of this table.
const QStringList& makerNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const char* m : Makers)
            list << QString::fromUtf8(m);
        return list;
    }();
    return names;
}

// Equal series start equal runs of medicines. The object carries the generator's state, so each
// call of next() moves the run forward.
MedicineMaker::MedicineMaker(quint32 series) : m_random(series) {}

// Draws one medicine in six picks: substance, dose, form, maker, date made and years of life. The
// order is part of the result: adding, dropping or swapping a pick changes what a series yields
// from that point on.
Medicine MedicineMaker::next()
{
    // Gives 0 to n - 1, both included, and needs n of at least 1. The standard leaves the
    // distribution's algorithm to the library, so the same series may yield other medicines with
    // another standard library.
    auto pick = [this](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_random)); };
    const Substance& s = Substances[pick(int(std::size(Substances)))];
    const QStringList doses = QString::fromUtf8(s.doses).split(QLatin1Char('|'));
    // The picked dose splits into its Russian and Latin halves: "400 мг~400 mg" gives "400 мг" at
    // 0 and "400 mg" at 1.
    const QStringList dose = doses.at(pick(int(doses.size()))).split(QLatin1Char('~'));
    // The dose has to be drawn before the form, because it narrows the forms that can be drawn.
    const QVector<int> forms = formsFor(s, dose.at(0));
    const Form& form = Forms[forms.at(pick(int(forms.size())))];

    Medicine m;
    // Gives, for instance, "Парацетамол 500 мг, таблетки". Doses such as "50%" contain the marker
    // sign themselves; arg() with several arguments replaces all markers in one pass and does not
    // look for markers in the text it has put in.
    m.nazvanie = QStringLiteral("%1 %2, %3")
                     .arg(QString::fromUtf8(s.russian), dose.at(0), QString::fromUtf8(form.russian));
    m.latinskoenazvanie = QStringLiteral("%1 %2, %3")
                              .arg(QString::fromUtf8(s.latin), dose.at(1), QString::fromLatin1(form.latin));
    m.gruppa = s.group;
    // Makers are numbered from 1 like groups, so the pick from 0 to 59 is moved up to 1 to 60.
    m.proizvoditel = 1 + pick(int(std::size(Makers)));
    // Made between January 2015 and mid 2026, good for one to five years.
    m.dataizg = QDate(2015, 1, 1).addDays(pick(4200));
    // The pick of 0 to 4 gives 12, 24, 36, 48 or 60 months. addMonths() keeps the date valid: 29
    // February plus 12 months becomes 28 February.
    m.srokgodnosti = m.dataizg.addMonths(12 * (1 + pick(5)));
    return m;
}

// Expects an open, writable database that already has the three tables, with the two name tables
// still empty, so that the first name gets number 1. The handle stays the caller's to close, on
// failure too. With zero medicines only the names are stored.
void fillRegister(sqlite3* db, int medicines, quint32 series)
{
    const QString path = QString::fromUtf8(sqlite3_db_filename(db, "main"));
    // Outside the try block, since a BEGIN that fails leaves nothing to roll back. Without the
    // transaction SQLite would commit every INSERT separately, which is far slower on a disk.
    exec(db, "BEGIN", path);
    try {
        // One prepared statement serves the whole list; it has to be reset after each step before
        // a new name can be bound to it.
        auto insertNames = [&](const char* sql, const QStringList& names) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
                throw plat::Error(QStringLiteral("Не удалось записать реестр %1: %2.")
                                      .arg(path, QString::fromUtf8(sqlite3_errmsg(db))));
            for (const QString& name : names) {
                bindText(stmt, 1, name);
                sqlite3_step(stmt);
                sqlite3_reset(stmt);
            }
            sqlite3_finalize(stmt);
        };
        insertNames("INSERT INTO gruppa (gruppa) VALUES (?1)", groupNames());
        insertNames("INSERT INTO proizvoditel (proizvoditel) VALUES (?1)", makerNames());

        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(
                db,
                "INSERT INTO lekarstva (nazvanie, latinskoenazvanie, gruppa, srokgodnosti, dataizg,"
                " proizvoditel) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                -1, &stmt, nullptr) != SQLITE_OK)
            throw plat::Error(QStringLiteral("Не удалось записать реестр %1: %2.")
                                  .arg(path, QString::fromUtf8(sqlite3_errmsg(db))));
        // Created once, before the loop. A maker created inside it would start the series again
        // and give the same medicine every time.
        MedicineMaker maker(series);
        for (int i = 0; i < medicines; ++i) {
            const Medicine m = maker.next();
            bindText(stmt, 1, m.nazvanie);
            bindText(stmt, 2, m.latinskoenazvanie);
            sqlite3_bind_int(stmt, 3, m.gruppa);
            // Dates are stored as ISO text, year first, so comparing or sorting them as text
            // follows the calendar.
            bindText(stmt, 4, m.srokgodnosti.toString(Qt::ISODate));
            bindText(stmt, 5, m.dataizg.toString(Qt::ISODate));
            sqlite3_bind_int(stmt, 6, m.proizvoditel);
            // The result is kept because the reset, which readies the statement for the next
            // medicine, comes before the check.
            const int rc = sqlite3_step(stmt);
            sqlite3_reset(stmt);
            if (rc != SQLITE_DONE) {
                // The handler below rolls back but cannot reach `stmt`, so it is finalised before
                // the throw.
                sqlite3_finalize(stmt);
                throw plat::Error(QStringLiteral("Не удалось записать реестр %1: %2.")
                                      .arg(path, QString::fromUtf8(sqlite3_errmsg(db))));
            }
        }
        // An unfinalised statement would make the caller's sqlite3_close return SQLITE_BUSY and
        // leave the file open.
        sqlite3_finalize(stmt);
        exec(db, "COMMIT", path);
        // Statistics let SQLite choose the right index for a group and a sort together.
        exec(db, "ANALYZE", path);
    } catch (...) {
        // Calls SQLite directly instead of exec(), which could throw here and replace the error
        // that is on its way to the caller. After a failed ANALYZE the rows are already committed,
        // and this undoes nothing.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Stores the same medicines as the SQLite overload for the same count and series, because it calls
// next() in the same order. It differs in sending many rows with each statement.
void fillRegister(plat::Connection& store, int medicines, quint32 series)
{
    // Reads the reason before rolling back, since the rollback is itself a call on the store and
    // could change it. The error is returned rather than thrown, so each failing step reads `throw
    // refused()` and has the rollback done by then.
    const auto refused = [&] {
        const QString reason = store.reason();
        store.rollback();
        return plat::Error(
            QStringLiteral("Не удалось записать реестр %1: %2.").arg(store.location(), reason));
    };
    if (!store.begin()) throw refused();
    auto insertNames = [&](const QString& sql, const QStringList& names) {
        for (const QString& name : names) {
            plat::Query insert = store.query(sql);
            if (!insert.ok()) throw refused();
            insert.bind(1, name);
            // An INSERT yields no rows, but next() is what runs it, so the empty loop is needed.
            // The loop also ends on an error, which is why failed() is asked afterwards.
            while (insert.next()) {
            }
            if (insert.failed()) throw refused();
        }
    };
    insertNames(QStringLiteral("INSERT INTO gruppa (gruppa) VALUES (?1)"), groupNames());
    insertNames(QStringLiteral("INSERT INTO proizvoditel (proizvoditel) VALUES (?1)"), makerNames());

    // Each round trip to a server costs more than the rows it carries: a hundred a statement.
    constexpr int Batch = 100;
    // Must equal the number of columns in the INSERT and of binds per row below. A full batch uses
    // 100 × 6 = 600 parameters; databases limit these per statement, and older SQLite builds stop
    // at 999 by default, so check that before raising either number.
    constexpr int Fields = 6;
    MedicineMaker maker(series);
    for (int done = 0; done < medicines;) {
        // The last batch takes what is left: 250 medicines go as 100, 100 and 50.
        const int rows = std::min(Batch, medicines - done);
        QStringList values;
        for (int r = 0; r < rows; ++r) {
            QStringList marks;
            // Parameters are numbered through the whole statement: row 0 has ?1 to ?6, row 1 has
            // ?7 to ?12.
            for (int f = 1; f <= Fields; ++f)
                marks << QStringLiteral("?%1").arg(r * Fields + f);
            values << QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        // Prepared anew for each batch, because the text depends on the number of rows and the
        // last batch may be shorter.
        plat::Query insert =
            store.query(QStringLiteral("INSERT INTO lekarstva (nazvanie, latinskoenazvanie, "
                                       "gruppa, srokgodnosti, dataizg, proizvoditel) VALUES ") +
                        values.join(QLatin1Char(',')));
        if (!insert.ok()) throw refused();
        for (int r = 0; r < rows; ++r) {
            const Medicine m = maker.next();
            // The number before the row's first parameter: 6 for row 1, so its name is bound to
            // ?7. The offsets that follow must keep the order of the column list, where
            // srokgodnosti comes before dataizg.
            const int at = r * Fields;
            insert.bind(at + 1, m.nazvanie);
            insert.bind(at + 2, m.latinskoenazvanie);
            insert.bindInt64(at + 3, m.gruppa);
            insert.bind(at + 4, m.srokgodnosti.toString(Qt::ISODate));
            insert.bind(at + 5, m.dataizg.toString(Qt::ISODate));
            insert.bindInt64(at + 6, m.proizvoditel);
        }
        while (insert.next()) {
        }
        if (insert.failed()) throw refused();
        done += rows;
    }
    // ANALYZE runs after the commit, so its outcome does not decide whether the rows are kept.
    if (!store.commit()) throw refused();
    // Statistics let the store choose the right index for a group and a sort together.
    store.exec(QStringLiteral("ANALYZE"));
}

// Makes sure the folder holds a register, filling a new one with the given number of medicines. If
// one is already there, the number is not used.
void writeRegister(const QString& folder, int medicines)
{
    // mkpath() also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw plat::Error(
            QStringLiteral("Не удалось создать папку %1.").arg(QDir::toNativeSeparators(folder)));
    const QString path = QDir(folder).absoluteFilePath(medstore::FileName);
    if (QFileInfo::exists(path)) {
        // The pharmacist's register: checked, never replaced.
        medstore::checkStore(path);
        return;
    }
    // The register's own name appears only when the file is complete. If the program died while
    // filling it under that name, the next run would take the half-filled file for the
    // pharmacist's own. The temporary file sits in the same folder, so the final step is a plain
    // rename.
    const QString part = path + QStringLiteral(".part");
    // Clears what an interrupted run may have left; when there is nothing, the false result does
    // not matter.
    QFile::remove(part);
    try {
        medstore::createEmptyStore(part);
        sqlite3* db = nullptr;
        // Opened without SQLITE_OPEN_CREATE, so a missing file is an error and not a new empty
        // database.
        if (sqlite3_open_v2(part.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // SQLite usually hands out a handle even when opening fails. It holds the message, so
            // the text is copied before the close; the handle is null only when memory ran out,
            // and closing null does nothing.
            const QString reason = QString::fromUtf8(db ? sqlite3_errmsg(db) : "нет памяти");
            sqlite3_close(db);
            throw plat::Error(QStringLiteral("Не удалось открыть файл %1: %2.").arg(part, reason));
        }
        try {
            fillRegister(db, medicines);
        } catch (...) {
            // The database is closed before the outer handler removes the file, because Windows
            // refuses to delete a file that is open.
            sqlite3_close(db);
            throw;
        }
        // Closed before the rename for the same reason: the file must not be in use when it
        // changes its name.
        sqlite3_close(db);
        // QFile::rename() does not overwrite. If a register has appeared at the path in the
        // meantime, it stays as it is and this call ends in an error.
        if (!QFile::rename(part, path))
            throw plat::Error(QStringLiteral("Не удалось записать файл %1.").arg(path));
    } catch (...) {
        // Reached from every failure after the temporary name was chosen, so a reported error
        // leaves no partial file for the next run to meet.
        QFile::remove(part);
        throw;
    }
}

} // namespace demoregister

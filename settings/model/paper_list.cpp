// The paper list: DEVMODE id, name string, size blocks in 1/300 inch, flags.
// A landscape block is the portrait paper turned a quarter: width and height
// and the two margins exchanged. The custom size keeps -1 for its sizes and
// the margins 75/50 upright, 60/50 turned.
#include "model/model_lists.h"
#include "model/model_rules.h"

namespace ds::lists {
namespace {

constexpr SizeBlock turned(const SizeBlock& p) {
    return SizeBlock{p.paperHeight, p.paperWidth, p.printableHeight, p.printableWidth, p.topMargin, p.leftMargin};
}

//                               width height printW printH left top
constexpr SizeBlock kA3        = {3507, 4960, 3365, 4860, 71, 50};
constexpr SizeBlock kA4        = {2480, 3507, 2380, 3407, 50, 50};
constexpr SizeBlock kA5        = {1748, 2480, 1606, 2380, 71, 50};
constexpr SizeBlock kB4        = {3035, 4299, 2893, 4199, 71, 50};
constexpr SizeBlock kB5        = {2149, 3035, 2007, 2935, 71, 50};
constexpr SizeBlock kLedger    = {3300, 5100, 3150, 5000, 75, 50};
constexpr SizeBlock kLetter    = {2550, 3300, 2400, 3200, 75, 50};
constexpr SizeBlock kLegal     = {2550, 4200, 2400, 4100, 75, 50};
constexpr SizeBlock kExecutive = {2175, 3150, 2025, 3050, 75, 50};
constexpr SizeBlock kStatement = {1650, 2550, 1500, 2450, 75, 50};
constexpr SizeBlock kFolio     = {2550, 3900, 2400, 3800, 75, 50};
constexpr SizeBlock k8K        = {3189, 4606, 3047, 4506, 71, 50};
constexpr SizeBlock k16K       = {2303, 3189, 2161, 3089, 71, 50};
constexpr SizeBlock kDL        = {1299, 2598, 1157, 2498, 71, 50};
constexpr SizeBlock kC5        = {1913, 2704, 1771, 2604, 71, 50};
constexpr SizeBlock kCom10     = {1237, 2850, 1087, 2744, 75, 53};
constexpr SizeBlock kMonarch   = {1162, 2250, 1012, 2144, 75, 53};
constexpr SizeBlock kPostcard  = {1181, 1748, 1039, 1648, 71, 50};
constexpr SizeBlock kIsoB5     = {2078, 2953, 1936, 2853, 71, 50};
constexpr SizeBlock kCustom    = {-1, -1, -1, -1, 75, 50};

constexpr SizeBlock kA3Turned = turned(kA3);
constexpr SizeBlock kA4Turned = turned(kA4);
constexpr SizeBlock kA5Turned = turned(kA5);
constexpr SizeBlock kB4Turned = turned(kB4);
constexpr SizeBlock kB5Turned = turned(kB5);
constexpr SizeBlock kLedgerTurned = turned(kLedger);
constexpr SizeBlock kLetterTurned = turned(kLetter);
constexpr SizeBlock kLegalTurned = turned(kLegal);
constexpr SizeBlock kExecutiveTurned = turned(kExecutive);
constexpr SizeBlock kStatementTurned = turned(kStatement);
constexpr SizeBlock kFolioTurned = turned(kFolio);
constexpr SizeBlock k8KTurned = turned(k8K);
constexpr SizeBlock k16KTurned = turned(k16K);
constexpr SizeBlock kDLTurned = turned(kDL);
constexpr SizeBlock kC5Turned = turned(kC5);
constexpr SizeBlock kCom10Turned = turned(kCom10);
constexpr SizeBlock kMonarchTurned = turned(kMonarch);
constexpr SizeBlock kPostcardTurned = turned(kPostcard);
constexpr SizeBlock kIsoB5Turned = turned(kIsoB5);
constexpr SizeBlock kCustomTurned = {-1, -1, -1, -1, 60, 50};

constexpr DWORD kMetric = kPaperMetric;
constexpr DWORD kInch = kPaperInch;
constexpr DWORD kEnvelope = kPaperEnvelope;

// No paper's availability condition is given by the model description: each
// row keeps its availability slot null (offered) until one is.
constexpr const RuleProgram* kOpen = nullptr;
constexpr const RuleProgram* kNeverShown = &rules::kNever;

}  // namespace

constinit const PaperRow kPapers[] = {
    //  id   name  portrait     landscape          flags                second       availability
    {8,   7069, &kA3,        &kA3Turned,        kMetric,             nullptr,     kOpen},  // "A3"
    {9,   7070, &kA4,        &kA4Turned,        kMetric,             nullptr,     kOpen},  // "A4"
    {11,  7072, &kA5,        &kA5Turned,        kMetric,             nullptr,     kOpen},  // "A5"
    {12,  7074, &kB4,        &kB4Turned,        kMetric,             nullptr,     kOpen},  // "B4"
    {13,  7075, &kB5,        &kB5Turned,        kMetric,             nullptr,     kOpen},  // "B5"
    {3,   7077, &kLedger,    &kLedgerTurned,    kInch,               nullptr,     kOpen},  // "Doble carta"
    {1,   7078, &kLetter,    &kLetterTurned,    kInch,               nullptr,     kOpen},  // "Carta"
    {5,   7080, &kLegal,     &kLegalTurned,     kInch,               nullptr,     kOpen},  // "Legal"
    {7,   7081, &kExecutive, &kExecutiveTurned, kInch,               nullptr,     kOpen},  // "Ejecutivo"
    {6,   7084, &kStatement, &kStatementTurned, kInch,               nullptr,     kOpen},  // "Factura"
    {14,  7086, &kFolio,     &kFolioTurned,     kInch,               nullptr,     kOpen},  // "Oficio"
    {257, 7087, &k8K,        &k8KTurned,        kMetric,             kNeverShown, kOpen},  // "8K"
    {258, 7088, &k16K,       &k16KTurned,       kMetric,             kNeverShown, kOpen},  // "16K"
    {27,  7090, &kDL,        &kDLTurned,        kMetric | kEnvelope, nullptr,     kOpen},  // "DL"
    {28,  7091, &kC5,        &kC5Turned,        kMetric | kEnvelope, nullptr,     kOpen},  // "C5"
    {20,  7092, &kCom10,     &kCom10Turned,     kInch | kEnvelope,   nullptr,     kOpen},  // "COM10"
    {37,  7093, &kMonarch,   &kMonarchTurned,   kInch | kEnvelope,   nullptr,     kOpen},  // "Monarch"
    {43,  7094, &kPostcard,  &kPostcardTurned,  kMetric,             nullptr,     kOpen},  // "Postal japonesa"
    {34,  7095, &kIsoB5,     &kIsoB5Turned,     kMetric | kEnvelope, nullptr,     kOpen},  // "ISO B5"
    {256, 7096, &kCustom,    &kCustomTurned,    kMetric,             nullptr,     nullptr},  // "Papel personalizado"
    {kListEnd, 0, nullptr, nullptr, 0, nullptr, nullptr},
};

static_assert(sizeof(kPapers) / sizeof(kPapers[0]) == kPaperCount + 1);

}  // namespace ds::lists

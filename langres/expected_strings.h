// What the language library's string table must hold: the ids present, the
// ids absent on purpose, and the texts fixed by the package (the readers
// depend on them byte for byte).
#pragma once

#include <win/types.h>

#include <string_view>
#include <utility>
#include <vector>

namespace langres::expected {

// A run of consecutive string ids with both ends included, so it stands for last - first + 1 ids:
// {351, 365} is 15 of them, and a lone id is written with both ends equal, as {367, 367}. A range
// whose first exceeds its last would count as empty, since the loop in presentIds() would not run
// for it.
struct IdRange {
    WORD first;
    WORD last;
};

// Ascending and without overlap, which makes presentIds() sorted and free of duplicates; a new
// range has to keep both properties. The gaps matter as much as the ranges: 7068 separates {7000,
// 7067} from {7069, 7447}, and joining the two would contradict kAbsentIds. A string table stores
// its texts in blocks of sixteen, where an unused slot has length zero, so 366 can be missing
// although 367 lies in the same block.
inline constexpr IdRange kPresentRanges[] = {
    {351, 365},     {367, 367},     {370, 372},     {700, 700},     {702, 702},     {800, 811},
    {1001, 1064},   {4000, 4032},   {6520, 6520},   {6530, 6530},   {6545, 6546},   {7000, 7067},
    {7069, 7447},   {19035, 19040}, {19049, 19054}, {19056, 19056}, {19058, 19060}, {19062, 19062},
    {19101, 19105}, {28007, 28007}, {28600, 28623}, {28700, 28700}, {34004, 34007},
};

// Written out by hand, not computed from kPresentRanges, so it catches a range mistyped or dropped
// by accident, and a deliberate change to the ranges must change it too. The four rows of the
// table add up as 33 + 169 + 396 + 35 = 633.
inline constexpr std::size_t kPresentCount = 633;

// Readers ask for these and fall back when they are missing.
inline constexpr WORD kAbsentIds[] = {366, 706, 707, 740, 760, 7068, 19055, 19057, 19061, 19106, 6500, 6502};

// Expands the ranges into single ids, in table order, building a new vector on every call. Its
// size should equal kPresentCount.
inline std::vector<WORD> presentIds() {
    std::vector<WORD> ids;
    // The counter is unsigned, wider than WORD: a WORD counter would wrap from 65535 to 0 and
    // never end on a range reaching that id. The cast back loses nothing, because id never exceeds
    // r.last.
    for (const IdRange& r : kPresentRanges)
        for (unsigned id = r.first; id <= r.last; ++id) ids.push_back(static_cast<WORD>(id));
    return ids;
}

// One expected text under its id. The view refers to a string literal, which lives as long as the
// program, so entries own nothing and can be copied freely.
struct FixedText {
    WORD id;
    // Counted in UTF-16 units without the terminating null. The length is taken from the literal
    // up to its first null, so a text with an embedded null would be cut short here.
    std::u16string_view text;
};

// A selection, not the whole table: 353 and 364 are in kPresentRanges but have no entry here. Ids
// are the key, since texts repeat, as 354 and 810 do. Blanks count: 367 ends at the equals sign
// while 7342 has a blank after it, and the leading blanks of 7246 bring it to the width of 7249.
// Format fields such as %s and %3d, the & marks and the English wording of entries like 355 are
// part of the expected text, so none of them may be tidied or translated here alone.
inline constexpr FixedText kFixedTexts[] = {
    {351, u"No Superposición"},
    {352, u"¿Desea cargar el archivo de preformato de página?"},
    {354, u"Fallo de carga de archivo por diálogo común"},
    {355, u"Failed to load new Page Overlay"},
    {356, u"Cr&ear..."},
    {357, u"No se está creando ningún nuevo archivo de preformato de página"},
    {358, u"Canc&ela"},
    {359, u"Lista para crear página preformato a archivo:"},
    {360, u"¿Desea crear un archivo de preformato de página?"},
    {361, u"No se ha podido crear el nuevo archivo de preformato de página"},
    {362, u"Borrar el preformato de página de %s"},
    {363, u"¿Desea borrar el archivo de preformato de página?"},
    {365, u"Nombre de trabajo del preformato de página"},
    {367, u"Id de estado ="},
    {370, u"EPS|"},
    {371, u"Preformato (*.eps)|*.eps||"},
    {372, u"¿Desea descargar el archivo de preformato de página?"},
    {700, u"DORVAX.HLP"},
    {702, u"%s,%s"},
    {800, u"Job Finishing Player"},
    {801, u"JFPLAYER"},
    {802, u"Error"},
    {803, u"Printing File %s to port %s"},
    {804, u"Printing page %d of %d"},
    {805, u"Now re-insert the pages for Manual Duplexing"},
    {806, u"Imprimir a archivo"},
    {807, u"prn"},
    {808, u"Preformato (*.eps)|*.eps||"},
    {809, u"Output.prn"},
    {810, u"Fallo de carga de archivo por diálogo común"},
    {811, u"Imprimir a archivo"},
    {1032, u"UseForTrueTypeSub_1"},
    {4009, u"STR_HL_JF_CREEP"},
    {6546, u"¿Desea crear un archivo de preformato de página?"},
    {7005, u"Version 6.1.0 (Build:033)"},
    {7006, u"Principal"},
    {7007, u"Co&pias:"},
    {7016, u" 1-Up"},
    {7017, u" 2-Up"},
    {7018, u" 4-Up"},
    {7019, u" 6-Up"},
    {7020, u" 8-Up"},
    {7038, u"sin nombre"},
    {7041, u"&De fábrica"},
    {7042, u"Papel"},
    {7045, u"297 x 420 mm"},
    {7064, u"3,873 x 7,5 pulg."},
    {7065, u"No ajustado"},
    {7066, u"Desconocido"},
    {7067, u"-----"},
    // Paper names of the model's paper list.
    {7069, u"A3"},
    {7070, u"A4"},
    {7072, u"A5"},
    {7074, u"B4"},
    {7075, u"B5"},
    {7077, u"Doble carta"},
    {7078, u"Carta"},
    {7080, u"Legal"},
    {7081, u"Ejecutivo"},
    {7084, u"Factura"},
    {7086, u"Oficio"},
    {7087, u"8K"},
    {7088, u"16K"},
    {7090, u"DL"},
    {7091, u"C5"},
    {7092, u"COM10"},
    {7093, u"Monarch"},
    {7094, u"Postal japonesa"},
    {7095, u"ISO B5"},
    {7096, u"Papel personalizado"},
    {7102, u"&Imprimir A3 En"},
    {7121, u"&Imprimir Tam.Pers.En"},
    // Tray names of the model's tray list.
    {7127, u"Selección automática"},
    {7128, u"Bandeja entrada manual"},
    {7129, u"Entrada manual"},
    {7130, u"Bandeja 1"},
    {7131, u"Bandeja 2"},
    {7132, u"Bandeja 3"},
    {7133, u"Bandeja 4"},
    {7134, u"BGC"},
    {7153, u"%"},
    {7154, u"No Vacío"},
    {7172, u"Avanzado"},
    {7177, u" 600 PPP"},
    {7178, u" 300 PPP"},
    {7219, u"Más rápido"},
    {7221, u"Configuración"},
    {7238, u"Ninguna"},
    {7239, u"VX-HK4A"},
    {7240, u"VX-HK4B"},
    {7241, u"VX-HK4C"},
    {7242, u"VX-HK4D"},
    {7246, u"  32 MB RAM"},
    {7247, u"  64 MB RAM"},
    {7248, u"  96 MB RAM"},
    {7249, u"128 MB RAM"},
    {7253, u"320 MB RAM"},
    {7287, u"Colocar las transparencias sólo\nen la entrada manual o en la bandeja 2."},
    {7291, u"Acerca de"},
    {7307, u"Desconocido"},
    {7308, u"Desconocido"},
    {7316, u"&Ancho: [98,4 .. 297,0]"},
    {7317, u"&Largo:  [148,0 .. 431,8]"},
    {7318, u"&Ancho: [3,87 .. 11,69]"},
    {7319, u"&Largo:  [5,83 .. 17,00]"},
    {7329, u"Tamaño personalizado (%3d x %3d mm)"},
    {7330, u"Tamaño personalizado (%2d. %02d x %2d. %02d pulg.)"},
    {7331, u"Superposición"},
    {7342, u"Id de estado = "},
    {7363, u"Actualizar"},
    {7364, u"Actualizar ahora. Por favor, espere."},
    {7365, u"Cancelar"},
    {7377, u"Error de impresora:\n\n  Motivo: "},
    {7379, u"Información"},
    // Model names, each with its trailing blank.
    {7425, u"VX-K710 "},
    {7426, u"VX-K810 "},
    {7427, u"VX-T710 "},
    {7428, u"VX-T810 "},
    {7429, u"QL-6100 "},
    {7430, u"QL-6101 "},
    {7431, u"QL-6161 "},
    {7432, u"QL-7100 "},
    {7433, u"QL-7101 "},
    {7434, u"QL-7161 "},
    {7435, u"VX-T610 "},
    {7436, u"VX-T710E "},
    {7437, u"VX-T810E "},
    {7438, u"VX-T710W "},
    {7439, u"VX-T810W "},
    {7440, u"VX-T520 "},
    {7441, u"VX-T520E "},
    {7442, u"VX-T590 "},
    {7443, u"VX-T590E "},
    {7444, u"VX-K590 "},
    {7445, u"PS"},
    {7446, u"PCL6"},
    {7447, u"PCL5e"},
    {19038, u"¿Desea guardar los cambios efectuados en \n? "},
    {19040, u"Ninguna"},
    {19049, u"KestoP.INI"},
    {19050, u"DORVAX.HLP"},
    {19051, u"1"},
    {19052, u"0"},
    {19053, u"1"},
    {19054, u"1"},
    {19056, u"0,0,0"},
    {19058, u"0"},
    {19059, u"°"},
    {19060, u"1"},
    {19062, u"0,0,130,130,130,450,400,0,1,100,Arial,"},
    {19101, u"0,0,130,130,130,520,400,0,1,60,Arial,SECRETO"},
    {19102, u"0,0,130,130,130,540,700,0,1,60,Times New Roman,CONFIDENCIAL"},
    {19103, u"0,0,130,130,130,450,400,0,1,80,Courier New,BORRADOR"},
    {19104, u"0,0,130,130,130,450,400,0,1,80,Arial,ORIGINAL"},
    {19105, u"0,0,130,130,130,450,400,0,1,110,Times New Roman,COPIA"},
    {28007, u"<Descargar como fuente Soft"},
    {28600, u"Letter 8 1/2 x 11 in"},
    {28623, u"Monarch"},
    {28700, u"DORVAX"},
    {34004, u"Booklet on Letter"},
    {34007, u"Booklet on Executive"},
};

// Texts that carry line feeds for their readers.
inline constexpr WORD kTextsWithLineFeeds[] = {7287, 7312, 7313, 7377, 7378, 7380, 7381, 7414, 7415, 19038, 19039};

// The module's identification lines.
inline constexpr std::string_view kModuleLine = "Module: Printer interface DLL static library";
inline constexpr std::string_view kVersionLine =
    "Version: ZELTRAK PSL2 DDK: ER 4.0.1.13  Mini Driver Libraries: ER 3.0.0.16 Time Stamp: 16:29:21 Jul  8 2005";

// The version block's texts under "040904E4" (the two legal lines are checked only for presence).
inline constexpr std::pair<std::u16string_view, std::u16string_view> kVersionTexts[] = {
    {u"CompanyName", u"NORVA"},
    {u"FileDescription", u"NORVA : Language Resource"},
    {u"FileVersion", u"4.0.1.13"},
    {u"InternalName", u"DORVAXL.DLL"},
    {u"OriginalFilename", u"DORVAXL.DLL"},
    {u"ProductName", u"NORVA VX-K710 PS"},
    {u"ProductVersion", u"4.0.1.13"},
};

}  // namespace langres::expected

// The platform's own texts in Spanish, by their English text.
#include "dx/interface_texts.h"

#include "win/sysinfo.h"

#include <array>
#include <utility>

namespace dx {
namespace {

constexpr WORD kSpanish = 0x0a;  // the primary language of LANG_SPANISH

using Pair = std::pair<std::u16string_view, const char16_t*>;

constexpr std::array kSpanishTexts = {
    // property sheets and wizards
    Pair{u"Properties for ", u"Propiedades de "},
    Pair{u"OK", u"Aceptar"},
    Pair{u"Cancel", u"Cancelar"},
    Pair{u"&Apply", u"&Aplicar"},
    Pair{u"Help", u"Ayuda"},
    Pair{u"Close", u"Cerrar"},
    Pair{u"< &Back", u"< &Atrás"},
    Pair{u"&Next >", u"&Siguiente >"},
    Pair{u"Finish", u"Finalizar"},
    // message boxes
    Pair{u"Error", u"Error"},
    Pair{u"&Abort", u"&Anular"},
    Pair{u"&Retry", u"&Reintentar"},
    Pair{u"&Ignore", u"&Omitir"},
    Pair{u"&Yes", u"&Sí"},
    Pair{u"&No", u"&No"},
    Pair{u"&Help", u"Ay&uda"},
    Pair{u"&Try Again", u"&Reintentar"},
    Pair{u"&Continue", u"&Continuar"},
    // the system menu
    Pair{u"&Restore", u"&Restaurar"},
    Pair{u"&Move", u"&Mover"},
    Pair{u"&Size", u"&Tamaño"},
    Pair{u"Mi&nimize", u"Mi&nimizar"},
    Pair{u"Ma&ximize", u"Ma&ximizar"},
    Pair{u"&Close\tAlt+F4", u"&Cerrar\tAlt+F4"},
    // the file dialog
    Pair{u"Look &in:", u"&Buscar en:"},
    Pair{u"File &name:", u"&Nombre:"},
    Pair{u"Files of &type:", u"&Tipo:"},
    Pair{u"&Save", u"&Guardar"},
    Pair{u"&Open", u"&Abrir"},
    Pair{u"Open as &read-only", u"Abrir como &sólo lectura"},
    Pair{u"Save As", u"Guardar como"},
    Pair{u"Open", u"Abrir"},
    // the font dialog
    Pair{u"Font", u"Fuente"},
    Pair{u"&Font:", u"&Fuente:"},
    Pair{u"Font st&yle:", u"&Estilo:"},
    Pair{u"&Size:", u"&Tamaño:"},
    Pair{u"Sample", u"Muestra"},
    Pair{u"Effects", u"Efectos"},
    Pair{u"Stri&keout", u"&Tachado"},
    Pair{u"&Underline", u"&Subrayado"},
    Pair{u"Regular", u"Normal"},
    Pair{u"Italic", u"Cursiva"},
    Pair{u"Bold", u"Negrita"},
    Pair{u"Bold Italic", u"Negrita cursiva"},
    Pair{u"There is no font with that name.\nChoose a font from the list of fonts.",
         u"No hay ninguna fuente con ese nombre.\nElija una fuente de la lista de fuentes."},
    Pair{u"Size must be a number.", u"El tamaño debe ser un número."},
    Pair{u"Size must be between ", u"El tamaño debe estar entre "},
    Pair{u" and ", u" y "},
    Pair{u" points.", u" puntos."},
    // the colour dialog
    Pair{u"Color", u"Color"},
    Pair{u"&Basic colors:", u"Colores &básicos:"},
    Pair{u"&Custom colors:", u"&Colores personalizados:"},
    Pair{u"&Define Custom Colors >>", u"&Definir colores personalizados >>"},
    Pair{u"Color|Solid", u"Color|Sólido"},
    Pair{u"Hu&e:", u"&Tono:"},
    Pair{u"&Sat:", u"&Sat.:"},
    Pair{u"&Lum:", u"&Lum.:"},
    Pair{u"&Red:", u"&Rojo:"},
    Pair{u"&Green:", u"&Verde:"},
    Pair{u"Bl&ue:", u"A&zul:"},
    Pair{u"&Add to Custom Colors", u"&Agregar a colores personalizados"},
};

}  // namespace

const char16_t* interfaceText(const char16_t* text) noexcept {
    if (text == nullptr || PRIMARYLANGID(GetUserDefaultUILanguage()) != kSpanish) return text;
    for (const Pair& p : kSpanishTexts)
        if (p.first == text) return p.second;
    return text;
}

}  // namespace dx

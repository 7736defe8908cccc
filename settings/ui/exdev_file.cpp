// The extended device settings file: the driver version, two counted
// strings, the twenty model names, the resource library and the dialog
// triggers with their items, little-endian.
#include "ui/exdev_settings.h"

#include "settings/dialog_triggers.h"
#include <dx/text.h>
#include <win/files.h>
#include <win/handleapi.h>
#include <win/strings.h>

#include <optional>
#include <string>
#include <vector>

namespace ds {
namespace {

// A counted string holds at most this many ANSI bytes (the conversion
// buffer's 260 less the terminator).
constexpr int kMaxCountedBytes = 259;

class FileImage {
public:
    void u16(LONG value) { put(static_cast<WORD>(value), 2); }
    void u32(DWORD value) { put(value, 4); }
    // A u32 byte count and the ANSI bytes; false when the text does not fit.
    bool counted(std::u16string_view text) {
        char ansi[kMaxCountedBytes];
        int n = 0;
        if (!text.empty()) {
            n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), ansi, kMaxCountedBytes,
                                    nullptr, nullptr);
            if (n <= 0) return false;
        }
        u32(static_cast<DWORD>(n));
        bytes_.insert(bytes_.end(), ansi, ansi + n);
        return true;
    }
    const std::vector<BYTE>& bytes() const { return bytes_; }

private:
    void put(DWORD value, int width) {
        for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
    std::vector<BYTE> bytes_;
};

// A trigger's condition as the file's 16-bit word: 0 none and -1 always as
// they are; a rule program is model data of this process whose address
// means nothing outside it (and changes from run to run), so it goes out as
// 1, "a condition".
LONG conditionWord(const void* condition) {
    const auto word = reinterpret_cast<LONG_PTR>(condition);
    return word == 0 || word == -1 ? static_cast<LONG>(word) : 1;
}

// Field 22's triggers with their items.
void putTriggers(FileImage& image, const ModelRecord& record) {
    const auto* slot = static_cast<const DialogTriggerList* const*>(dsGetModelField(&record, 22));
    const DialogTriggerList* list = slot ? *slot : nullptr;
    const DWORD count = list && list->triggers ? std::min<DWORD>(list->triggerCount, 0xffff) : 0;
    image.u16(static_cast<LONG>(count));
    for (DWORD t = 0; t < count; ++t) {
        const DialogTrigger& trigger = list->triggers[t];
        const DWORD items = trigger.items ? std::min<DWORD>(trigger.itemCount, 0xffff) : 0;
        image.u16(conditionWord(trigger.condition));
        image.u16(trigger.templateId);
        image.u16(static_cast<LONG>(items));
        for (DWORD i = 0; i < items; ++i) {
            image.u16(trigger.items[i].typeId);
            image.u16(trigger.items[i].controlId);
        }
    }
}

std::u16string_view resourceLibrary(const ModelRecord& record) {
    const DependentFileEntry* files = dsModelDependentFileTable(&record);
    if (files == nullptr || dsModelDependentFileCount(&record) <= static_cast<INT>(kFileLanguage)) return {};
    return dx::wideView(files[kFileLanguage].fileName);
}

std::optional<std::vector<BYTE>> fileImage(std::u16string_view settingsFile, std::u16string_view modelName,
                                           const ModelRecord& record) {
    FileImage image;
    image.u16(record.iDriverVersion);
    if (!image.counted(settingsFile) || !image.counted(modelName)) return std::nullopt;
    image.u16(static_cast<LONG>(kModelCount));
    for (const ModelRow& row : kModelTable.rows)
        if (!image.counted(dx::wideView(row.name))) return std::nullopt;
    if (!image.counted(resourceLibrary(record))) return std::nullopt;
    putTriggers(image, record);
    return image.bytes();
}

// Creates the file and writes it whole; a file that could not be written
// whole is removed again.
bool writeWhole(LPCWSTR path, const std::vector<BYTE>& bytes) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                       written == bytes.size();
    const bool closed = CloseHandle(file) != FALSE;
    if (whole && closed) return true;
    DeleteFileW(path);
    return false;
}

}  // namespace

BOOL writeExDevSettingsFile(LPCWSTR path, std::u16string_view settingsFile, std::u16string_view modelName,
                            const ModelRecord& record) noexcept {
    if (path == nullptr) return FALSE;
    try {
        const std::optional<std::vector<BYTE>> image = fileImage(settingsFile, modelName, record);
        return image && writeWhole(path, *image) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

}  // namespace ds

extern "C" BOOL dsWriteExDevSettingsFile(LPCWSTR path, LPCWSTR settingsFile, LPCWSTR modelName) noexcept {
    return ds::writeExDevSettingsFile(path, dx::wideView(settingsFile), dx::wideView(modelName),
                                      *ds::kModelTable.rows[0].record);
}

extern "C" BOOL TLVXCreateExDevSettings(LPCSTR path) noexcept {
    if (path == nullptr) return FALSE;
    WCHAR wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) <= 0) return FALSE;
    return dsWriteExDevSettingsFile(wide, nullptr, nullptr);
}

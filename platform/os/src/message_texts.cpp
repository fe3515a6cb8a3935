/*
 * Looks up the German or English wording of a Win32 error number or an HRESULT in a built-in
 * table. A code is first brought into the form the table uses, then searched for, and its text is
 * returned with a line end added. A code without an entry gives nullopt, so the caller has to
 * supply a fallback. Without a language argument the environment is read again on each call; no
 * state is kept between calls.
 */
#include "os/messages.h"

#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace os {
namespace {

struct MessageEntry {
  // Win32 errors stand here as plain numbers, other results as full 32-bit HRESULTs. An entry
  // written as 0x8007xxxx would not be found, because FindEntry shortens such codes before it
  // searches.
  uint32_t code;
  const char* german;
  const char* english;
};

// Win32 error numbers are listed once; their HRESULT form 0x8007xxxx maps onto them.
constexpr MessageEntry kMessages[] = {
    // Win32 errors.
    {2, "Das System kann die angegebene Datei nicht finden.",
     "The system cannot find the file specified."},
    {3, "Das System kann den angegebenen Pfad nicht finden.",
     "The system cannot find the path specified."},
    {5, "Zugriff verweigert", "Access is denied."},
    {8, "Nicht genügend Speicher verfügbar, um diesen Befehl zu verarbeiten.",
     "Not enough memory resources are available to process this command."},
    {14, "Nicht genügend Speicher verfügbar, um diesen Vorgang auszuführen.",
     "Not enough memory resources are available to complete this operation."},
    {32, "Der Prozess kann nicht auf die Datei zugreifen, da sie von einem anderen Prozess "
         "verwendet wird.",
     "The process cannot access the file because it is being used by another process."},
    {80, "Die Datei ist vorhanden.", "The file exists."},
    {87, "Falscher Parameter.", "The parameter is incorrect."},
    {112, "Auf dem Datenträger ist nicht genug Speicherplatz vorhanden.",
     "There is not enough space on the disk."},
    {123, "Die Syntax für den Dateinamen, Verzeichnisnamen oder die Datenträgerbezeichnung "
          "ist falsch.",
     "The filename, directory name, or volume label syntax is incorrect."},
    {183, "Eine Datei kann nicht erstellt werden, wenn sie bereits vorhanden ist.",
     "Cannot create a file when that file already exists."},
    // Generic COM results.
    {0x80004001, "Nicht implementiert", "Not implemented"},
    {0x80004002, "Schnittstelle nicht unterstützt", "No such interface supported"},
    {0x80004003, "Ungültiger Zeiger", "Invalid pointer"},
    {0x80004004, "Vorgang abgebrochen", "Operation aborted"},
    {0x80004005, "Unbekannter Fehler", "Unspecified error"},
    {0x8000FFFF, "Schwerwiegender Fehler", "Catastrophic failure"},
    {0x80010108, "Das aufgerufene Objekt wurde von den Clients getrennt.",
     "The object invoked has disconnected from its clients."},
    // Late-bound calls.
    {0x80020003, "Mitglied nicht gefunden.", "Member not found."},
    {0x80020004, "Parameter nicht gefunden.", "Parameter not found."},
    {0x80020005, "Typenkonflikt.", "Type mismatch."},
    {0x80020006, "Unbekannter Name.", "Unknown name."},
    {0x80020008, "Variablentyp ungültig.", "Bad variable type."},
    {0x80020009, "Ausnahmefehler aufgetreten.", "Exception occurred."},
    {0x8002000A, "Außerhalb des gültigen Bereichs.", "Out of present range."},
    {0x8002000B, "Ungültiger Index.", "Invalid index."},
    {0x8002000E, "Unzulässige Parameteranzahl.", "Invalid number of parameters."},
    {0x8002000F, "Parameter ist nicht optional.", "Parameter not optional."},
    // Class registry and server start.
    {0x80040154, "Klasse nicht registriert", "Class not registered"},
    {0x800401F3, "Ungültige Klassenzeichenfolge", "Invalid class string"},
    {0x80080005, "Fehler bei der Serverausführung", "Server execution failed"},
    // The spreadsheet server's own failure code.
    {0x800A03EC, "Die Tabellenkalkulation konnte den Vorgang nicht ausführen.",
     "The spreadsheet application could not carry out the operation."},
};

constexpr uint32_t kWin32Facility = 0x80070000;

const MessageEntry* FindEntry(uint32_t code) {
  // 0x80070005 has the upper half 0x8007, so it becomes 5 and finds the same entry as a plain 5.
  // 0x80040154 has another upper half and is searched for unchanged.
  if ((code & 0xFFFF0000) == kWin32Facility) code &= 0xFFFF;
  for (const auto& entry : kMessages) {
    // The pointer leads into the constant table, so it stays valid for the whole run and needs no
    // release.
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

std::string_view FirstSetVariable(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, so the search goes on to the next name.
    // The view points into the environment's own storage and should be used before the environment
    // is changed.
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace

MessageLanguage UserMessageLanguage() {
  // The order is the POSIX precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG.
  const std::string_view locale = FirstSetVariable({"LC_ALL", "LC_MESSAGES", "LANG"});
  // "de_DE.UTF-8" and "de" give German; "C", "en_US" or no setting at all give English. Taking two
  // characters of an empty view is valid and yields an empty one.
  return locale.substr(0, 2) == "de" ? MessageLanguage::German : MessageLanguage::English;
}

std::optional<std::string> SystemMessageText(uint32_t code, MessageLanguage language) {
  const MessageEntry* entry = FindEntry(code);
  if (entry == nullptr) return std::nullopt;
  std::string text = language == MessageLanguage::German ? entry->german : entry->english;
  // Windows ends its own system messages with this line end too, so code that shows the text
  // inline has to trim it.
  text += "\r\n";
  return text;
}

std::optional<std::string> SystemMessageText(uint32_t code) {
  return SystemMessageText(code, UserMessageLanguage());
}

}  // namespace os

// ICU's libraries stay mapped for the life of the process once the ledger is loaded. ICU keeps its
// caches (locale data, plural rules, zones) in its own statics until the process ends; unloading the
// libraries with the ledger at a module reload would leave those blocks with no owner. The ledger
// itself still unloads for real.
#pragma once

struct FIcuLibraries
{
    // Marks the already-loaded ICU libraries (common and i18n) as never to be unloaded; loads nothing.
    static void KeepLoaded();
};

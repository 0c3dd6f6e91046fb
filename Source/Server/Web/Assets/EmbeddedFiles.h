// The parents' page's files built into ptl-server (Cmake/EmbedFiles.cmake writes the list from
// Source/Server/Web/Static and Config/Localization), so the server serves its page without any file beside it.
#pragma once

#include <string_view>
#include <vector>

struct FEmbeddedFile
{
    std::string_view Name;
    std::string_view Bytes;
};

// "static/parents.css", "catalog/de.ini", ...
const std::vector<FEmbeddedFile>& EmbeddedWebFiles();

#pragma once

#include <string>

// The names of the temporary files a save writes beside the settings file before it puts one
// in the file's place: ".<file name>.<unique part>.tmp", the file name cut short where the whole
// would pass 255 characters. A save that was cut off leaves one behind; the next save of the
// same file knows it by its name and removes it.
namespace settings_io
{

std::string TemporaryNameFor(const std::string &fileName);

// True for a name a save of fileName gives its temporary file (also one from an older version,
// whose unique part was "<pid>-<counter>").
bool IsTemporaryNameOf(const std::string &candidate, const std::string &fileName);

} // namespace settings_io

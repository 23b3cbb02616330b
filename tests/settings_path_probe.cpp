// Prints the settings path, waits for a line on its input, and prints the path again: a test
// replaces this program's file in between.
#include "settings_file.h"

#include <iostream>
#include <string>

int main()
{
    std::cout << SettingsPath() << std::endl;
    std::string line;
    std::getline(std::cin, line);
    std::cout << SettingsPath() << std::endl;
    return 0;
}

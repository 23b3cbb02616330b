#include "error_text.h"

std::string ErrorBoxText(const std::string &message)
{
    // The last byte of a multi-byte UTF-8 character is 0x80 or above, so it sorts above "."
    // as the character itself does.
    if (message.empty() || static_cast<unsigned char>(message.back()) <= '.') {
        return message;
    }
    return message + '.';
}

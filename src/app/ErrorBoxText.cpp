/*
 * Adds a final "." to a non-empty message unless its last byte sorts at or before ".".
 */
#include "app/ErrorBoxText.h"

std::string ErrorBoxText::from(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

#pragma once

// Internal to the X11 display: the Latin-1 of STRING properties.

#include <string>

namespace BPrivate {

inline std::string Latin1ToUtf8(const std::string& text)
{
	std::string out;
	out.reserve(text.size());
	for (unsigned char c : text) {
		if (c < 0x80) {
			out += char(c);
		} else {
			out += char(0xc0 | (c >> 6));
			out += char(0x80 | (c & 0x3f));
		}
	}
	return out;
}

// False when the text has characters Latin-1 lacks.
inline bool Utf8ToLatin1(const std::string& text, std::string* out)
{
	out->clear();
	for (size_t i = 0; i < text.size(); i++) {
		unsigned char c = text[i];
		if (c < 0x80) {
			*out += char(c);
		} else if ((c & 0xe0) == 0xc0 && c <= 0xc3 && i + 1 < text.size()) {
			*out += char(((c & 0x1f) << 6) | (text[++i] & 0x3f));
		} else {
			return false;
		}
	}
	return true;
}

} // namespace BPrivate

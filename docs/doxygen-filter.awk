# Doxygen input filter for the public headers: a block of // comment lines
# directly above a declaration documents it, as if written with ///. Other
# comments (a file's opening note, one before a blank line or a directive)
# stay plain comments. A block whose first line is a short label ("// Adding
# data") names the group of declarations down to the next blank line. A
# block that begins "Internal to the library" or "Internal:" marks a call
# the public classes must carry but applications do not use, and a label
# "// Internal" a group of them: they are left out of the reference. Lines
# keep their numbers, so that warnings point at the header's own lines.
function isLabel(line) {
	return line ~ /^[ \t]*\/\/ [A-Z][a-z-]+( [a-z-]+)?( [a-z-]+)?( [a-z-]+)?[ \t]*$/
}
function flush(asDoc,    i, line, text) {
	hiding = asDoc && n > 0 && held[1] ~ /\/\/ Internal( to the library|:)/
	for (i = 1; i <= n; i++) {
		line = held[i]
		if (hiding) {
			line = (i == 1) ? "/** \\cond */" : ""
		} else if (asDoc && i == 1 && line ~ /^[ \t]*\/\/ Internal[ \t]*$/) {
			line = "/** \\cond */"
			hidingGroup = 1
		} else if (hidingGroup) {
			sub(/\/\//, "///", line)
		} else if (asDoc && i == 1 && isLabel(line)) {
			text = line
			sub(/^[ \t]*\/\/ /, "", text)
			line = "/** @name " text " */ /** @{ */"
			grouping = 1
		} else if (asDoc) {
			sub(/\/\//, "///", line)
		}
		print line
	}
	n = 0
}
/^[ \t]*\/\/([^\/]|$)/ { held[++n] = $0; next }
{
	declaration = $0 !~ /^[ \t]*$/ && $0 !~ /^[ \t]*#/ && $0 !~ /^[ \t]*[{}]/ &&
	    $0 !~ /^[ \t]*(public|protected|private):/
	if (n > 0)
		flush(declaration)
	if (hiding && $0 ~ /;/) {
		print $0 " /** \\endcond */"
		hiding = 0
		next
	}
	if (hidingGroup && ($0 ~ /^[ \t]*$/ || $0 ~ /^[ \t]*(public|protected|private):/ || $0 ~ /^[ \t]*}/)) {
		print "/** \\endcond */ " $0
		hidingGroup = 0
		next
	}
	if (grouping && ($0 ~ /^[ \t]*$/ || $0 ~ /^[ \t]*(public|protected|private):/ || $0 ~ /^[ \t]*}/)) {
		print "/** @} */ " $0
		grouping = 0
		next
	}
	print
}
END { flush(0) }

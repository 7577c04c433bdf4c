# Doxygen input filter for the public headers: a block of // comment lines
# directly above a declaration documents it, as if written with ///. Other
# comments (a file's opening note, one before a blank line or a directive)
# stay plain comments. A block that begins "Internal to the library" marks a
# call the public classes must carry but applications do not use: it is
# left out of the reference. Lines keep their numbers, so that warnings
# point at the header's own lines.
function flush(asDoc,    i, line) {
	hiding = asDoc && n > 0 && held[1] ~ /\/\/ Internal to the library/
	for (i = 1; i <= n; i++) {
		line = held[i]
		if (hiding)
			line = (i == 1) ? "/** \\cond */" : ""
		else if (asDoc)
			sub(/\/\//, "///", line)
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
	print
}
END { flush(0) }

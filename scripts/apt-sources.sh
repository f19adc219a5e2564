# Source packages from the archive the machine takes its binary packages from. Sourced by
# scripts/windows-deps.sh and by tests/scripts/apt_sources_test.sh; defines functions only.
#
# write_deb_src APT-FOLDER CODENAME
#   Copies every entry of APT-FOLDER (/etc/apt) that gives binary packages of the main component for
#   the suite CODENAME or one of its own (CODENAME-updates, CODENAME-security), with the type deb-src,
#   into APT-FOLDER/sources.list.d/nupeka-deb-src.sources, or into nupeka-deb-src.list where the
#   machine writes its entries in the one-line form only (sources.list, as debootstrap and older
#   installs have it). Prints the file written; says why and returns 1 when there is no such entry.

# The deb822 form: sources.list.d/*.sources, one entry per paragraph.
deb822_src_entries() {
    local apt=$1 codename=$2 file files=()
    for file in "$apt"/sources.list.d/*.sources; do
        [ -f "$file" ] && files+=("$file")
    done
    [ ${#files[@]} -gt 0 ] || return 0
    awk -v suite="$codename" '
        function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
        function has(list, word,   n, i, w) {
            n = split(list, w, /[ \t]+/)
            for (i = 1; i <= n; i++) if (w[i] == word) return 1
            return 0
        }
        function ours(list,   n, i, w) {
            n = split(list, w, /[ \t]+/)
            for (i = 1; i <= n; i++) if (w[i] == suite || index(w[i], suite "-") == 1) return 1
            return 0
        }
        # A file ends its last paragraph; the next file starts a new one.
        FNR == 1 && NR > 1 { entry() }
        /^[ \t]*$/ { entry(); next }
        /^#/ { next }
        /^[ \t]/ {
            if (name != "") field[name] = field[name] " " $0
            if (name != "types") text = text $0 "\n"
            next
        }
        {
            name = tolower(substr($0, 1, index($0, ":") - 1))
            field[name] = substr($0, index($0, ":") + 1)
            text = text (name == "types" ? "Types: deb-src" : $0) "\n"
        }
        END { entry() }
        function entry() {
            if (text != "" && has(field["types"], "deb") && ours(field["suites"]) &&
                has(field["components"], "main") && tolower(trim(field["enabled"])) != "no")
                printf "%s%s", (found++ ? "\n" : ""), text
            text = ""; name = ""; split("", field)
        }
    ' "${files[@]}"
}

# The one-line form: sources.list and sources.list.d/*.list, "deb [options] uri suite component...".
one_line_src_entries() {
    local apt=$1 codename=$2 file files=()
    for file in "$apt/sources.list" "$apt"/sources.list.d/*.list; do
        [ -f "$file" ] && files+=("$file")
    done
    [ ${#files[@]} -gt 0 ] || return 0
    awk -v suite="$codename" '
        {
            sub(/#.*/, ""); sub(/^[ \t]+/, ""); sub(/[ \t]+$/, "")
            if ($1 != "deb") next
            rest = substr($0, 4)
            options = ""
            if (match(rest, /^[ \t]*\[[^]]*\]/)) {
                options = substr(rest, 1, RLENGTH)
                rest = substr(rest, RLENGTH + 1)
            }
            n = split(rest, word, /[ \t]+/)
            first = word[1] == "" ? 2 : 1
            if (n < first + 2) next
            if (word[first + 1] != suite && index(word[first + 1], suite "-") != 1) next
            for (i = first + 2; i <= n && word[i] != "main"; i++) {}
            if (i > n) next
            print "deb-src" options rest
        }
    ' "${files[@]}"
}

write_deb_src() {
    local apt=$1 codename=$2 entries file
    if [ -z "$codename" ]; then
        echo "The release has no code name in /etc/os-release to find its source packages by." >&2
        return 1
    fi
    entries=$(deb822_src_entries "$apt" "$codename") || return 1
    file=$apt/sources.list.d/nupeka-deb-src.sources
    if [ -z "$entries" ]; then
        entries=$(one_line_src_entries "$apt" "$codename") || return 1
        file=$apt/sources.list.d/nupeka-deb-src.list
    fi
    if [ -z "$entries" ]; then
        echo "No entry for the main component of $codename in $apt/sources.list or $apt/sources.list.d" \
            "to take source packages from; add a deb-src entry for it by hand." >&2
        return 1
    fi
    mkdir -p "$apt/sources.list.d"
    printf '%s\n' "$entries" >"$file"
    echo "$file"
}

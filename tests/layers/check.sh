#!/bin/sh
# The layers check. Every include points down: each source of a layer of
# src/ includes only files of its own folder and of the layers it uses
# (directly or through them), as the build's layers.txt lists them; a
# backend uses neither another backend nor the program; nothing in src/
# includes app/, tests/, bench/ or fuzz/, and app/ includes none of the
# others. What a source includes is what the compiler itself finds (its
# -MM output for the build's own compile command), so no spelling of a
# path gets past. Each layer's archive names no outside symbol but those
# of its own outside libraries (and the C and C++ runtime).
# Arguments: the build folder, the source tree. Prints each fault; status 1
# when there is one.
set -eu
build="$(cd "$1" && pwd)" src="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
status=0

# The allowed folders of each layer: itself and the closure of its uses.
awk -F'|' '
  { folder[NR] = $1; target[$2] = $1; split($4, u, " "); uses[$1] = $4; n = NR }
  function close_over(f,    list, i, k) {
    if (f in done) return
    done[f] = 1
    k = split(uses[f], list, " ")
    for (i = 1; i <= k; i++) { allowed[f, list[i]] = 1; close_over(list[i]); for (g in seen) if ((list[i], g) in allowed) allowed[f, g] = 1 }
  }
  END {
    for (i = 1; i <= n; i++) seen[folder[i]] = 1
    for (i = 1; i <= n; i++) { delete done; close_over(folder[i]) }
    for (t in target) { f = target[t]; line = "src/" f; for (g in seen) if ((f, g) in allowed) line = line " src/" g; print t, line }
  }' "$build/layers.txt" >"$work/allowed"

# A backend stands on the machine, never on another backend or the program
# (whose layers all stand on the canvas).
while read -r target own rest; do
  case "$own" in src/backends/*) ;; *) continue ;; esac
  for folder in $rest; do
    case "$folder" in
      src/backends/* | src/canvas) echo "$own uses $folder: a backend stands on neither another backend nor the program"; status=1 ;;
    esac
  done
done <"$work/allowed"

# The compile commands as TARGET<tab>DIRECTORY<tab>COMMAND<tab>FILE.
awk '
  /"directory":/ { sub(/^[^:]*: *"/, ""); sub(/",?$/, ""); dir = $0 }
  /"command":/ { sub(/^[^:]*: *"/, ""); sub(/",?$/, ""); gsub(/\\"/, "\""); gsub(/\\\\/, "\\"); cmd = $0 }
  /"file":/ { sub(/^[^:]*: *"/, ""); sub(/",?$/, ""); file = $0
    t = cmd; sub(/.*CMakeFiles\//, "", t); sub(/\.dir\/.*/, "", t)
    printf "%s\t%s\t%s\t%s\n", t, dir, cmd, file }' "$build/compile_commands.json" >"$work/commands"

# What each source includes, by the compiler: one file a source, in order.
i=0
while IFS="$(printf '\t')" read -r target dir cmd file; do
  i=$((i + 1))
  # Sources the build generates belong to their target's layer.
  case "$file" in "$build"/*) ;; "$src"/*) ;; *) continue ;; esac
  printf '%s\n' "$target" >"$work/$i.target"
  printf '%s\n' "$file" >"$work/$i.file"
  printf '%s\n' "$dir" >"$work/$i.dir"
  printf 'cd %s && %s -MM -MT x -MF %s/%s.d -o /dev/null\n' "'$dir'" \
    "$(printf '%s' "$cmd" | sed 's/ -o [^ ]*/ /')" "$work" "$i" >"$work/$i.sh"
done <"$work/commands"
ls "$work"/*.sh | xargs -P "$(nproc)" -n 1 sh 2>"$work/compile-errors" ||
  { cat "$work/compile-errors"; echo "layers check: a source did not preprocess"; exit 1; }

# The folder a path of the tree belongs to: its layer, or its top folder.
folder_of() {
  rel="${1#"$src"/}"
  case "$rel" in
    src/backends/*) rel="${rel#src/backends/}"; echo "src/backends/${rel%%/*}" ;;
    src/*) rel="${rel#src/}"; echo "src/${rel%%/*}" ;;
    */*) echo "${rel%%/*}" ;;
    *) echo "." ;;
  esac
}
for dep in "$work"/*.d; do
  i="$(basename "$dep" .d)"
  target="$(cat "$work/$i.target")" file="$(cat "$work/$i.file")"
  allowed="$(awk -v t="$target" '$1 == t { $1 = ""; sub(/^ /, ""); print }' "$work/allowed")"
  own="$(folder_of "$file")"
  case "$file" in "$build"/*) [ -n "$allowed" ] && own="${allowed%% *}" ;; esac
  if [ -n "$allowed" ]; then
    # shellcheck disable=SC2086
    set -- $allowed
    [ "$1" = "$own" ] || { echo "${file#"$src"/}: a source of $target outside its folder $1"; status=1; }
  else
    # The top: app/ stands on every layer; tests/, bench/ and fuzz/ on app/ too.
    case "$own" in
      app | tools) allowed="$own $(awk '{ print $2 }' "$work/allowed" | tr '\n' ' ')" ;;
      *) allowed="$own app $(awk '{ print $2 }' "$work/allowed" | tr '\n' ' ')" ;;
    esac
  fi
  # Paths as the compiler found them, "../" and all, made plain.
  (cd "$(cat "$work/$i.dir")" && sed 's/\\$//; s/^x://' "$dep" | xargs realpath -m --) |
    awk -v src="$src" -v build="$build" -v file="$file" -v own="$own" -v allowed=" $allowed " '
      function rel(p) { return substr(p, length(src) + 2) }
      function folder(p,    a) {
        split(rel(p), a, "/")
        if (a[1] == "src" && a[2] == "backends") return "src/backends/" a[3]
        return a[1] == "src" ? "src/" a[2] : a[1]
      }
      $0 == file || index($0, build "/") == 1 || index($0, src "/") != 1 { next }
      index(allowed, " " folder($0) " ") == 0 {
        print rel(file) ": includes " rel($0) ", of " folder($0) ", which " own " does not stand on"; bad = 1
      }
      END { exit bad }' || status=1
done

# The outside symbols of each archive.
runtime="$work/runtime"
for lib in libc.so.6 libm.so.6 libstdc++.so.6 libgcc_s.so.1; do
  path="$(${CXX:-c++} -print-file-name="$lib")"
  nm -D --defined-only "$path" 2>/dev/null | awk '{ sub(/@.*/, "", $3); print $3 }'
done | sort -u >"$runtime"
[ -s "$runtime" ] || { echo "layers check: nm read no symbol of the C and C++ runtime"; exit 1; }
while IFS='|' read -r folder target archive uses outside; do
  [ -f "$archive" ] || continue
  own="$(awk -v t="$target" '$1 == t { $1 = ""; print }' "$work/allowed")"
  : >"$work/defined"
  for f in $own; do
    a="$(awk -F'|' -v f="$f" '"src/" $1 == f { print $3 }' "$build/layers.txt")"
    [ -f "$a" ] && nm --defined-only "$a" 2>/dev/null | awk 'NF == 3 { print $3 }' >>"$work/defined"
  done
  sort -u "$work/defined" -o "$work/defined"
  nm -u "$archive" | awk 'NF == 2 { print $2 }' | sort -u | comm -23 - "$work/defined" | comm -23 - "$runtime" |
    grep -vE '^(__(asan|ubsan|sanitizer|lsan|sancov|gcov)_|_GLOBAL_OFFSET_TABLE_|__dso_handle|_?_?tls_get_addr)' >"$work/outside" || true
  pattern=""
  for lib in $outside; do
    case "$lib" in
      PNG) p='png_.*' ;; ZLIB) p='(inflate|deflate|crc32|adler32|z).*' ;; GIF) p='(E|D)?Gif.*' ;;
      SDL2) p='SDL_.*' ;; X11) p='X[A-Za-z]+' ;; *) echo "layers check: no symbols known of $lib"; exit 1 ;;
    esac
    pattern="${pattern:+$pattern|}$p"
  done
  if [ -n "$pattern" ]; then grep -vxE "$pattern" "$work/outside" >"$work/stray" || true; else cp "$work/outside" "$work/stray"; fi
  if [ -s "$work/stray" ]; then
    echo "src/$folder ($target) names outside symbols that it does not list:" $(head -n 8 "$work/stray")
    status=1
  fi
done <"$build/layers.txt"
exit "$status"

# What a suite needs before it can run, sourced by each suite: every need
# that is not met is noted, and skip_unless_met then ends the suite with 77
# (skipped), naming each, as scripts/test expects.
missing=()

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
}

# A path that must exist, or a glob that must match; $2 says what it is.
need_path() {
  compgen -G "$1" >/dev/null || missing+=("$2")
}

need_locales() {
  local locale
  for locale in "$@"; do
    locale -a | grep -qx "$locale" || missing+=("locale $locale (package locales, then locale-gen)")
  done
}

need_root() {
  [ "$(id -u)" -eq 0 ] || missing+=("root ($1)")
}

# $1: the suite's name; $2: what installs what it needs.
skip_unless_met() {
  [ "${#missing[@]}" -eq 0 ] && return
  echo "$1: skipped: missing here ($2 installs it):"
  printf '  %s\n' "${missing[@]}"
  exit 77
}

fail() {
  echo "FAIL: $*"
  exit 1
}

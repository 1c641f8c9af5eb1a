# Sourced: package lists of our own for the machine's repositories, with their sources and their i386
# packages. They serve for downloads, and leave the machine's configuration as it is.

# Usage: private_apt_init FOLDER [backports]
private_apt_init() {
  mkdir -p "$1"/{lists/partial,cache,parts}
  local folder
  folder=$(realpath "$1")
  {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true
  } | sed -nE 's/^deb\s(.*)/deb \1\ndeb-src \1/p' >"$folder/sources.list"
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ ! -e $file ]] || sed -E 's/^Types:.*/Types: deb deb-src/' "$file" >"$folder/parts/${file##*/}"
  done
  if [[ ${2:-} == backports ]]; then
    local release
    release=$(source /etc/os-release && echo "$VERSION_CODENAME")
    find "$folder" -type f -exec sed -i "s/$release-updates/$release-backports/" {} +
  fi
  private_apt=(-o Dir::Etc::SourceList="$folder/sources.list" -o Dir::Etc::SourceParts="$folder/parts"
    -o Dir::State::Lists="$folder/lists" -o Dir::Cache="$folder/cache" -o APT::Architectures::=i386
    -o APT::Sandbox::User="$(id -un)")
  apt-get "${private_apt[@]}" -qq update
}

# Fetches into the current folder the newest version that is served; a mirror may list one that it lacks.
# Usage: private_apt_fetch source|download PACKAGE
private_apt_fetch() {
  local index=Packages version
  [[ $1 != source ]] || index=Sources
  for version in $(apt-cache "${private_apt[@]}" madison "$2" | awk "/$index\$/ { print \$3 }" | sort -ruV); do
    apt-get "${private_apt[@]}" -qq "$1" "$2=$version" >/dev/null && return
  done
  echo "No version of $2 could be fetched" >&2
  return 1
}

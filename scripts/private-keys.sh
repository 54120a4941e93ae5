# Where a private key may lie, for scripts/release.sh and
# scripts/sign-release.sh (sourced; defines functions only).

# Prints where the repository at ROOT holds the key FILE and succeeds when
# it does: FILE lies inside the tree (after symbolic links and ".." are
# resolved), or is a second name (a hard link) of a file inside it. There a
# commit, a copy of the tree or a package made from it could take the key
# along. What cannot be told counts as inside.
#   repository_holds ROOT FILE
repository_holds() {
  local root file real_root real_file
  root=$1 file=$2
  if ! real_root=$(realpath -e -- "$root"); then
    echo "the repository's folder $root cannot be resolved"
    return 0
  fi
  # A key that is to be made does not exist yet: its folder decides.
  if ! real_file=$(realpath -m -- "$file"); then
    echo "$file cannot be resolved"
    return 0
  fi
  case "$real_file/" in "$real_root"/*)
    if [ "$real_file" = "$(realpath -ms -- "$file")" ]; then echo "$file is inside the repository"
    else echo "$file is inside the repository (it is $real_file)"; fi
    return 0;;
  esac
  [ -e "$real_file" ] || return 1
  local links device
  links=$(stat -L -c %h -- "$real_file") && device=$(stat -L -c %d -- "$real_file") || {
    echo "$file cannot be looked at"
    return 0
  }
  # A hard link lies on the same file system; only then is the tree searched.
  if ((links > 1)) && [ "$device" = "$(stat -c %d -- "$real_root")" ]; then
    local other
    if ! other=$(find "$real_root" -xdev -samefile "$real_file" -print -quit); then
      echo "$file has other names (hard links) that could not all be looked for in the repository"
      return 0
    fi
    if [ -n "$other" ]; then
      echo "$file is also $other, inside the repository (a hard link)"
      return 0
    fi
  fi
  return 1
}

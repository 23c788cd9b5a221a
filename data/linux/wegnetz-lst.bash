# bash completion for wegnetz-lst: the options of `wegnetz-lst --help` (scripts/test-package.sh
# compares the two), files after the options that name a file, folders after --relative-to and
# as START.
_wegnetz_lst() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local options="-o --output --base --dedupe --exclude --only-with --map --quote --allow-empty
        --from-settings --max-entries --dry-run --utf8 --check --relative-to -v --verbose -q --quiet
        -h --help --version --"
    COMPREPLY=()
    case $prev in
        -o | --output | --base | --check)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
        --relative-to)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return
            ;;
        --exclude | --only-with | --map | --max-entries)
            # A pattern, a prefix or a number: nothing to offer.
            return
            ;;
    esac
    # After "--" every word is a START, even one that begins with "-".
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [ "${COMP_WORDS[i]}" = "--" ]; then
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return
        fi
    done
    if [[ $cur == -* ]]; then
        # shellcheck disable=SC2086
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    else
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    fi
}
complete -F _wegnetz_lst wegnetz-lst

# bash completion for korvex(1)                            -*- shell-script -*-
# Installed as /usr/share/bash-completion/completions/korvex.

_korvex()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        -o | --output-dir | --side-dir | --csv)
            _filedir -d
            return
            ;;
        --report)
            _filedir html
            return
            ;;
        --json)
            _filedir json
            return
            ;;
        -h | --help | --version | --interval)
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-h --help -o --output-dir --side-dir --report
            --json --csv --open -q --quiet --watch --interval --version' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    # The logs: *.log and *.log.gz, and folders on the way to them.
    _filedir 'log?(.gz)'
} &&
    complete -F _korvex korvex

# ex: filetype=sh

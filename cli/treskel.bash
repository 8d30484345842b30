# Bash completion for treskel: the command names, the options of each command, files, and the
# paths of the XML file already on the line (a word starting with / lists the children of the
# node it names so far, through "treskel ls --paths").

_treskel() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local command="" file="" positionals=0 word i
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -z $command ]]; then
            [[ $word != -* ]] && command=$word
            continue
        fi
        case $word in
        -o | --output | --comment) ((i++)) ;;
        --) positionals=1 ;;
        -?*) ((positionals)) || continue ;&
        *) [[ -z $file ]] && file=$word ;;
        esac
    done

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "get set ls tree xml rm empty paste path insert rename mv cp run \
            new -h --help --version" \
            -- "$cur"))
        return
    fi

    local options edit="-o --output --diff --each"
    case $command in
    tree | xml | path) options="-h --help" ;;
    get) options="-h --help --all --json -0 --null" ;;
    set) options="-h --help --all --int --no-create $edit" ;;
    ls) options="-h --help --paths --json -0 --null" ;;
    rm) options="-h --help --all $edit" ;;
    empty | paste) options="-h --help --all --no-create $edit" ;;
    insert) options="-h --help --comment --before --after $edit" ;;
    rename) options="-h --help $edit" ;;
    mv | cp) options="-h --help --before --after $edit" ;;
    run) options="-h --help $edit --dry-run" ;;
    new) options="-h --help --force" ;;
    *) return ;;
    esac

    if [[ $prev == -o || $prev == --output || -z $file || $command == run ]] &&
        [[ $cur != -* || $positionals == 1 ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
    elif [[ $cur == -* && $positionals == 0 ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ $cur == /* ]]; then
        local tool=${COMP_WORDS[0]/#\~/$HOME} parent=${cur%/*}
        file=${file/#\~/$HOME}
        [[ -r $file ]] || return
        compopt -o nospace 2>/dev/null
        COMPREPLY=($(compgen -W "$("$tool" ls "$file" "${parent:-/}" --paths 2>/dev/null)" \
            -- "$cur"))
    fi
}
complete -F _treskel treskel

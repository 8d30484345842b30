# SPDX-License-Identifier: MIT
# Bash completion for treskel: the command names and the options of each command (asked of the
# tool itself, "treskel --complete-words [COMMAND]", so that they are those of its command
# table), files, and the paths of the XML file already on the line: a word starting with /
# lists the children and attributes of the node it names so far, and inside a predicate
# ("Child[@" or "Child[") the attributes and children of the element it follows, through
# "treskel ls --paths".

_treskel() {
    # Bash splits the line at the characters of COMP_WORDBREAKS too, "@", "=" and ":" among
    # them, which paths hold: the words are read again from the line up to the cursor, split
    # at white space only.
    local line=${COMP_LINE:0:COMP_POINT}
    local -a words
    read -ra words <<<"$line"
    [[ $line =~ [[:space:]]$ || ${#words[@]} -eq 0 ]] && words+=("")
    local cur=${words[-1]} count=$((${#words[@]} - 1))
    local prev=""
    ((count > 0)) && prev=${words[count - 1]}
    # What bash replaces is the part of cur after its last word-break character, or from it
    # when that is "@" or "$", which bash keeps at the start of the word: the answers are
    # trimmed to that part.
    local kept="" i c
    for ((i = ${#cur} - 1; i >= 0; i--)); do
        c=${cur:i:1}
        if [[ $COMP_WORDBREAKS == *"$c"* ]]; then
            [[ $c == [@\$] ]] && kept=${cur:0:i} || kept=${cur:0:i+1}
            break
        fi
    done

    local tool=${words[0]/#\~/$HOME}
    local command="" file="" positionals=0 word options="" valued=" " j
    for ((j = 1; j < count; j++)); do
        word=${words[j]}
        if [[ -z $command ]]; then
            [[ $word != -* ]] && command=$word
            if [[ -n $command ]]; then
                # The command's options; those that take a value are followed by it, not FILE.
                options=$("$tool" --complete-words "$command" 2>/dev/null)
                [[ -n $options ]] || return # no command the tool knows
                valued=" $(sed -n 's/=$//p' <<<"$options" | tr '\n' ' ')"
            fi
            continue
        fi
        case $word in
        --) positionals=1 ;;
        -?*)
            if ((!positionals)); then
                [[ $valued == *" $word "* ]] && ((j++))
                continue
            fi
            ;&
        *) [[ -z $file ]] && file=$word ;;
        esac
    done

    local -a offered=()
    if [[ -z $command ]]; then
        mapfile -t offered < <(compgen -W "$("$tool" --complete-words 2>/dev/null |
            sed 's/=$//')" -- "$cur")
    elif [[ $prev == -o || $prev == --output || -z $file || $command == run ]] &&
        [[ $cur != -* || $positionals == 1 ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t offered < <(compgen -f -- "$cur")
    elif [[ $cur == -* && $positionals == 0 ]]; then
        mapfile -t offered < <(compgen -W "$(sed 's/=$//' <<<"$options")" -- "$cur")
    elif [[ $cur == /* ]]; then
        file=${file/#\~/$HOME}
        [[ -r $file ]] || return
        compopt -o nospace 2>/dev/null
        local base items name
        if [[ $cur =~ ^(.*)\[([^][]*)$ ]]; then
            # Inside a predicate: the attributes and children of the element before "[", each
            # without its index, as a predicate names them.
            base=${BASH_REMATCH[1]}
            items=$("$tool" ls "$file" "$base" --paths 2>/dev/null)
            while IFS= read -r name; do
                name=${name##*/}
                name=${name%%\[*}
                [[ $base[$name == "$cur"* ]] && offered+=("$base[$name")
            done <<<"$items"
            mapfile -t offered < <(printf '%s\n' "${offered[@]}" | sort -u)
        else
            base=${cur%/*}
            mapfile -t offered < <(compgen -W "$("$tool" ls "$file" "${base:-/}" --paths \
                2>/dev/null)" -- "$cur")
        fi
    fi
    COMPREPLY=()
    for word in "${offered[@]}"; do
        [[ -n $word ]] && COMPREPLY+=("${word#"$kept"}")
    done
}
complete -F _treskel treskel

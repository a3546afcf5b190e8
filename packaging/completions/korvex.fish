# fish completion for korvex(1).
# Installed as /usr/share/fish/vendor_completions.d/korvex.fish.

# The word being completed, without the long option and "=" in front of it.
function __korvex_current_value
    string replace -r -- '^--[^=]*=' '' (commandline -ct)
end

# Files that end in one of the SUFFIXES, and folders on the way to them.
function __korvex_complete_files
    set -l suffixes $argv
    set -l token (__korvex_current_value)
    set -l found
    if string match -q -r -- '^~(/|$)' $token
        # Globbed in the home folder, offered as typed: "~/...".
        set -l rest (string sub -s 2 -- $token)
        for suffix in $suffixes
            set -a found $HOME$rest*$suffix
        end
        set -a found $HOME$rest*/
        string replace -- $HOME '~' $found
    else
        for suffix in $suffixes
            set -a found $token*$suffix
        end
        set -a found $token*/
        printf '%s\n' $found
    end
end

function __korvex_complete_folders
    __fish_complete_directories (__korvex_current_value)
end

# The logs: *.log and *.log.gz.
complete -c korvex -f -a '(__korvex_complete_files .log .log.gz)'
complete -c korvex -s h -l help -d 'Print a summary of the options and exit'
complete -c korvex -l version -d 'Print the name and version and exit'
complete -c korvex -s o -l output-dir -x -a '(__korvex_complete_folders)' -d 'Write the report into DIR'
complete -c korvex -l side-dir -x -a '(__korvex_complete_folders)' -d 'Where the side files go'
complete -c korvex -l report -x -a '(__korvex_complete_files .html)' -d 'Write the report to FILE'
complete -c korvex -l json -x -a '(__korvex_complete_files .json)' -d 'Also write the statistics as JSON to FILE (- for stdout)'
complete -c korvex -l csv -x -a '(__korvex_complete_folders)' -d 'Also write players.csv and teams.csv into DIR'
complete -c korvex -l open -d 'Open the report with the associated application'
complete -c korvex -s q -l quiet -d 'No progress bar and no report path'
complete -c korvex -l watch -d 'Follow the log while it is written, with a live page'
complete -c korvex -l interval -x -d 'With --watch: refresh at most every SECONDS'

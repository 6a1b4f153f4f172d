#!/usr/bin/perl
# Doxygen's input filter for the framework's headers: it lets Doxygen read
# the plain // comments the headers are written with, line for line (the
# line numbers of its warnings stay those of the header).
#  - The comment that opens a header documents the file, and the class or
#    struct it names before its first colon ("C_Widget: the node ...")
#    when the header declares one of that name.
#  - A comment on lines of its own documents the declaration below it, and
#    those right below that one which it names; one with a blank line below
#    heads a section and stays out of the reference.
#  - A comment after a declaration on its line (a member, an enumerator)
#    documents that declaration.
#  - //@{ and //@} mark a table of constants or fields named for what they
#    are, which the comment above the table (or its scope) documents.
#  - Defaulted and deleted constructors, destructors and assignments are
#    left out of the reference.
# Only perl-base is needed, which every Debian system has.
use strict;
use warnings;

my $path = shift @ARGV;
open(my $in, '<', $path) or die "doxygen_filter.pl: cannot read $path: $!\n";
my @lines = <$in>;
close($in);
my $text = join('', @lines);

# The opening block: the comment lines before anything else. It documents
# the file; joined on one line, it also goes before the declaration of the
# class it names when no comment of its own stands above that (the lines
# stay where they were).
my $open = 0;
$open++ while $open < @lines && $lines[$open] =~ m{^//};
if ($open > 0) {
    my $about = join(' ', map { my $l = $_; $l =~ s{^//\s?}{}; $l =~ s{\s+$}{}; $l } @lines[0 .. $open - 1]);
    if ($lines[0] =~ m{^// (\w+):}) {
        my $name = $1;
        for my $i ($open .. $#lines) {
            next unless $lines[$i] =~ m{^(?:class|struct)\s+$name\b[^;]*$|^using\s+$name\s*=};
            my $above = $i - 1;
            $above-- while $above >= 0 && $lines[$above] =~ m{^\s*$};
            last if $above >= $open && $lines[$above] =~ m{^\s*//};
            (my $brief = $about) =~ s{^$name:\s*}{};
            $brief =~ s{\*/}{* /}g;
            $lines[$i] = "/** " . ucfirst($brief) . " */ " . $lines[$i];
            last;
        }
    }
    for my $i (0 .. $open - 1) {
        $lines[$i] =~ s{^//}{};
        $lines[$i] =~ s{/\*}{/&lowast;}g;
    }
    $lines[0] = "/**" . $lines[0];
    $lines[$open - 1] =~ s!\n?$! \\file */\n!;
}

# The rest, line by line, with the scopes the braces open. A comment in a
# class, struct, enum or namespace scope documents the declarations right
# below it, up to a blank line, another comment, or a declaration that has
# its own comment or takes its base's (an override); Doxygen sees them as
# one member group (see close_run). Comments in function bodies are the
# code's own and stay as they are.
my @scopes;           # 'decl' for a class-like scope, 'body' for the others
my $pendingScope = 0; # a class-like head whose brace is still to come
my $group = -1;       # the first line of the comment above the open run
my $runDecls = 0;     # declarations in the open run
my $runEnd = -1;      # the last line of the run so far

sub in_body { return scalar grep { $_ eq 'body' } @scopes; }

my @runStarts;        # the first line of each declaration of the run
my @runLasts;         # the last line of each

# The name a declaration declares: the function's, or the variable's.
sub declared_name {
    my ($line) = @_;
    $line =~ s{///<.*}{};
    return $1 if $line =~ m{(\w+)\s*\(} && $1 !~ m{^(?:operator|explicit|virtual|static|inline)$};
    return $1 if $line =~ m{(\w+)\s*(?:\[[^\]]*\])?\s*(?:=|;|\{)};
    return '';
}

# A comment over a run of declarations documents, with the
# first, those right below it that it names ("Load reads ...; Save writes
# both"): they form a group. A comment over a longer run that does not name
# them all heads a section of the class: it stays out of the reference, and
# the declarations in the section carry comments of their own.
sub close_run {
    if ($group >= 0 && $runDecls > 1) {
        my $comment = join(' ', @lines[$group .. $runStarts[0] - 1]);
        my $named = 1;
        while ($named < @runStarts) {
            my $name = declared_name($lines[$runStarts[$named]]);
            last if $name eq '' || $comment !~ m{\b\Q$name\E\b};
            $named++;
        }
        if ($runDecls > 4 && $named < $runDecls) {
            for (my $j = $group; $j < @lines && $lines[$j] =~ s{^(\s*)///}{$1//}; $j++) { }
        } elsif ($named > 1) {
            $lines[$group] =~ s!^(\s*)!$1/**\@{*/ !;
            $lines[$runLasts[$named - 1]] =~ s!\n?$! /**\@}*/\n!;
        }
    }
    $group = -1;
    $runDecls = 0;
    $runEnd = -1;
    @runStarts = ();
    @runLasts = ();
}

my $special = qr{^\s*(?:virtual\s+|bool\s+)?~?\w+(?:\s*&)?\s*(?:operator==?\s*)?\((?:const\s+\w+\s*&+\s*\w*)?\)\s*(?:const\s*)?(?:override\s*)?=\s*(?:default|delete);};

for my $i ($open .. $#lines) {
    local $_ = $lines[$i];
    my $atDecl = !in_body();
    if ($atDecl) {
        if (m{^\s*//\@[{}]\s*$}) {
            # A table whose entries are named for what they are: the
            # comment above it documents them all.
            close_run();
            s{//}{///};
        } elsif (m{^\s*//(?![/!])}) {
            my $continues = $i > 0 && $lines[$i - 1] =~ m!^\s*(?:/\*\*\@\{\*/\s*)?///!;
            if (!$continues) {
                close_run();
                $group = $i;
            }
            s{//}{///};
        } elsif (m{^\s*$} && $group >= 0 && $runDecls == 0) {
            # A comment with a blank line below it heads a section: it
            # stays out of the reference.
            for (my $j = $group; $j < $i && $lines[$j] =~ s{^(\s*)///}{$1//}; $j++) { }
            close_run();
        } elsif (m{^\s*$} || m{^\s*(?:public|protected|private)\s*:} || m{^\s*#}
                 || m{^\s*(?:class|struct|union|enum|namespace|template|friend)\b} || m!^\s*\}!) {
            close_run();
        } elsif (m{$special}) {
            # A defaulted or deleted special member has nothing to say.
            close_run();
            s{^(\s*)(.*?)\s*$}{$1/** \\cond */ $2 /** \\endcond */\n};
        } elsif ((m{\boverride\b} || m{[;,]\s*//}) && $runDecls > 0) {
            # An override takes its base's comment, a declaration with a
            # comment on its line has its own: either ends the run.
            close_run();
        } elsif ($group >= 0) {
            if ($runDecls == 0 || $lines[$runEnd] =~ m![;}]\s*(?:///<.*)?$!) {
                $runDecls++;
                push @runStarts, $i;
            }
        } else {
            # A declaration under no comment: the comment two lines up does
            # not reach over it.
            close_run();
        }
        # Strings blanked at the same length, to find the first // of the
        # line that no string holds.
        (my $unquoted = $_) =~ s{"(?:\\.|[^"\\])*"}{'"' . ('x' x (length($&) - 2)) . '"'}ge;
        if ($unquoted =~ m{^\s*[^/\s].*?[;,]\s*(//)(?![/!<])}) {
            substr($_, $-[1], 2) = '///<';
        }
    }
    # The scopes this line opens and closes (strings and comments aside).
    (my $code = $_) =~ s{"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*'}{""}g;
    $code =~ s{//.*}{};
    $code =~ s{/\*.*?\*/}{}g;
    $pendingScope = 1 if $code =~ m{^\s*(?:template\s*<[^>]*>\s*)?(?:class|struct|union|enum|namespace)\b(?!.*;\s*$)};
    for my $c ($code =~ m/[{}]/g) {
        if ($c eq '{') {
            push @scopes, ($pendingScope && !in_body()) ? 'decl' : 'body';
            $pendingScope = 0;
        } else {
            pop @scopes;
        }
    }
    $pendingScope = 0 if $code =~ m{;};
    if ($group >= 0 && !in_body() && $code =~ m{\S}) {
        $runEnd = $i;
        $runLasts[$#runStarts] = $i if @runStarts;
    }
    $lines[$i] = $_;
}
close_run();

print @lines;

local a = string.rep('a', 3000)
function main() return pcall(string.find, a, 'a*a*a*b'), pcall(string.match, a, '^(a-)(a-)b'), pcall(string.gsub, a, '(a?)(a?)(a?)(a?)aaaab', ''), select(2, ('x  y  z'):gsub('%s+', ' ')) end

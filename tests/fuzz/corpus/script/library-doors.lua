function main() local s = string.rep("a", 300000) return pcall(string.find, s, string.rep("a?", 300000)), string.rep("", 1e15), pcall(debug.getinfo, 1, ">") end

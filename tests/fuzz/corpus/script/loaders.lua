function main() local f = string.dump(main) return loadstring(f), load(function() return f end), loadfile(), pcall(dofile) end

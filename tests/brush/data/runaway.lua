math.random()
function param1() while true do end end

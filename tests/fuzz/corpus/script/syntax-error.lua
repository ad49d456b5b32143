function main( x y
